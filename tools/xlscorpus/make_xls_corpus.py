#!/usr/bin/python3
"""Writes the .xls workbooks the reader's tests read, with the cells each holds as text beside it.

Run by hand, not by CI (apt-get install libreoffice-calc python3-uno python3-xlwt python3-xlrd):
    tools/xlscorpus/make_xls_corpus.py tests/platform/office/data
or for some workbooks only, named after the folder (those of xlwt need python3-xlwt and python3-xlrd alone):
    tools/xlscorpus/make_xls_corpus.py tests/platform/office/data xlwt-1904.xls

Workbooks come from two writers: python3-xlwt directly, and LibreOffice Calc (headless) saving a flat ODS
document as "MS Excel 97". The expected cells are what python3-xlrd reads from each file, written in the texts
the reader gives: a line "sheet<TAB>index<TAB>name<TAB>rows<TAB>columns" per worksheet, then one line
"row<TAB>column<TAB>kind<TAB>text" per cell that is not empty (kind T text, N number, D date, B boolean),
with backslash, tab and line break written as \\, \t and \n.

Where xlrd and the reader differ by design, the expected text is the reader's: xlrd reads day 0 of a 1904 workbook
(1904-01-01) as a time of day alone, which only day 0 of the 1900 system (1899-12-30) stands for; and it refuses a
date cell past 9999-12-31, which the reader reads as its number.
"""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import time

import xlrd
import xlwt


def number_text(value):
    if float(value).is_integer() and abs(value) < 9.0e15:
        return str(int(value))
    return '%.15g' % value


def date_text(value, datemode):
    y, mo, d, h, mi, s = xlrd.xldate_as_tuple(value, datemode)
    time_part = '%02d:%02d:%02d' % (h, mi, s)
    if (y, mo, d) == (0, 0, 0) and datemode == 1:
        y, mo, d = 1904, 1, 1  # day 0 of the 1904 system is a day, not a time alone
    elif (y, mo, d) == (0, 0, 0):
        return time_part
    date_part = '%04d-%02d-%02d' % (y, mo, d)
    return date_part + (' ' + time_part if (h, mi, s) != (0, 0, 0) else '')


def escaped(text):
    return text.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n')


def expected_cells(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    lines = []
    for index in range(book.nsheets):
        sheet = book.sheet_by_index(index)
        lines.append('sheet\t%d\t%s\t%d\t%d' % (index, escaped(sheet.name), sheet.nrows, sheet.ncols))
        for r in range(sheet.nrows):
            for c in range(sheet.row_len(r)):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_TEXT and cell.value != '':
                    lines.append('%d\t%d\tT\t%s' % (r, c, escaped(cell.value)))
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    lines.append('%d\t%d\tN\t%s' % (r, c, number_text(cell.value)))
                elif cell.ctype == xlrd.XL_CELL_DATE:
                    try:
                        lines.append('%d\t%d\tD\t%s' % (r, c, date_text(cell.value, book.datemode)))
                    except xlrd.xldate.XLDateTooLarge:  # past 9999-12-31: the reader gives the number
                        lines.append('%d\t%d\tN\t%s' % (r, c, number_text(cell.value)))
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    lines.append('%d\t%d\tB\t%s' % (r, c, 'True' if cell.value else 'False'))
    return '\n'.join(lines) + '\n'


def xlwt_cells(path):
    book = xlwt.Workbook(encoding='utf-8')
    hidden = book.add_sheet('隐藏的表')
    hidden.write(0, 0, '隐藏')
    hidden.visibility = 1
    sheet = book.add_sheet('通讯录')
    headers = ['姓名', '性别', '手机', '生日', '添加时间', '备注', '金额', '婚否', '公式']
    for c, h in enumerate(headers):
        sheet.write(0, c, h)
    date = xlwt.easyxf(num_format_str='yyyy-mm-dd')
    stamp = xlwt.easyxf(num_format_str='yyyy-mm-dd hh:mm:ss')
    cn_date = xlwt.easyxf(num_format_str='yyyy"年"m"月"d"日"')
    clock = xlwt.easyxf(num_format_str='hh:mm')
    money = xlwt.easyxf(num_format_str='#,##0.00')
    rows = [
        ['张三', '男', 13800138000, datetime.date(1980, 5, 17), datetime.datetime(2008, 1, 2, 3, 4, 5), '',
         1234.5, True],
        ['李四', '女', 13900000001, datetime.date(2000, 2, 29), datetime.datetime(2009, 12, 31), 'O\'Brien "Jr"',
         -7, False],
        ['', '', '', None, None, '只有备注', 0.1, None],
        ['王五', '男', '010-88886666', datetime.date(1999, 12, 31), datetime.time(13, 45), 'a\tb\nc', 1e-7, None],
    ]
    for r, values in enumerate(rows, start=1):
        for c, v in enumerate(values):
            if v is None:
                sheet.write(r, c, None, money)  # a formatted blank cell
            elif v == '':
                sheet.row(r).set_cell_text(c, '')  # an empty string in the shared-string table
            elif c == 3:
                sheet.write(r, c, v, cn_date if r == 2 else date)
            elif c == 4:
                sheet.write(r, c, v, clock if isinstance(v, datetime.time) else stamp)
            elif c == 6:
                sheet.write(r, c, v, money)
            else:
                sheet.write(r, c, v)
    sheet.write(1, 8, xlwt.Formula('G2*2'))
    sheet.write_merge(6, 7, 0, 2, '合并的单元格')
    sheet.write(9, 0, '很长的文字' * 1000)  # runs on into CONTINUE records
    sheet.write(10, 0, 'latin ' * 1500 + '末尾中文')  # narrow characters that turn wide after a record break
    book.save(path)


def xlwt_1904(path):
    book = xlwt.Workbook(encoding='utf-8')
    book.dates_1904 = True
    sheet = book.add_sheet('1904')
    sheet.write(0, 0, '生日')
    sheet.write(1, 0, datetime.date(2001, 2, 3), xlwt.easyxf(num_format_str='yyyy-mm-dd'))
    sheet.write(2, 0, datetime.datetime(1999, 9, 9, 9, 9, 9), xlwt.easyxf(num_format_str='yyyy-mm-dd hh:mm:ss'))
    date = xlwt.easyxf(num_format_str='yyyy-mm-dd')
    sheet.write(3, 0, datetime.date(1904, 1, 1), date)  # day 0
    sheet.write(4, 0, datetime.datetime(1904, 1, 1, 12), xlwt.easyxf(num_format_str='yyyy-mm-dd hh:mm'))  # 0.5
    sheet.write(5, 0, 2958465 - 1462, date)  # 9999-12-31, the last day in the 1904 system
    sheet.write(6, 0, 35000)  # a day number in no date format: 1999-10-29 in the 1904 system
    # Past the last day, on a sheet of their own (an import reads the first): 10000-01-01 in the 1904 system,
    # and 9999-12-31 of the 1900 system.
    past = book.add_sheet('超出范围')
    past.write(0, 0, 2958465 - 1462 + 1, date)
    past.write(1, 0, 2958465, date)
    book.save(path)


FODS_HEAD = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:date-style style:name="N_DATE"><number:year number:style="long"/><number:text>-</number:text>
  <number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <number:date-style style:name="N_STAMP"><number:year number:style="long"/><number:text>/</number:text>
  <number:month/><number:text>/</number:text><number:day/><number:text> </number:text>
  <number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:date-style>
 <number:time-style style:name="N_TIME"><number:hours number:style="long"/><number:text>:</number:text>
  <number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
 <number:percentage-style style:name="N_PCT"><number:number number:decimal-places="1" number:min-integer-digits="1"/>
  <number:text>%</number:text></number:percentage-style>
 <style:style style:name="ce1" style:family="table-cell" style:data-style-name="N_DATE"/>
 <style:style style:name="ce2" style:family="table-cell" style:data-style-name="N_STAMP"/>
 <style:style style:name="ce3" style:family="table-cell" style:data-style-name="N_TIME"/>
 <style:style style:name="ce4" style:family="table-cell" style:data-style-name="N_PCT"/>
 <style:style style:name="ta_hidden" style:family="table"><style:table-properties table:display="false"/></style:style>
 <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
'''

FODS_TAIL = '</office:spreadsheet></office:body></office:document>\n'


def cell(kind, value=None, style=None, formula=None, paragraph=None, span=1):
    attributes = ''
    if style:
        attributes += ' table:style-name="%s"' % style
    if formula:
        attributes += ' table:formula="of:%s"' % formula.replace('&', '&amp;').replace('"', '&quot;').replace('<', '&lt;')
    if span > 1:
        attributes += ' table:number-columns-spanned="%d"' % span
    if kind == 'string':
        return '<table:table-cell office:value-type="string"%s><text:p>%s</text:p></table:table-cell>' % (
            attributes, paragraph if paragraph is not None else value)
    if kind == 'float':
        return '<table:table-cell office:value-type="float" office:value="%s"%s/>' % (value, attributes)
    if kind == 'percentage':
        return '<table:table-cell office:value-type="percentage" office:value="%s"%s/>' % (value, attributes)
    if kind == 'date':
        return '<table:table-cell office:value-type="date" office:date-value="%s"%s/>' % (value, attributes)
    if kind == 'time':
        return '<table:table-cell office:value-type="time" office:time-value="%s"%s/>' % (value, attributes)
    if kind == 'boolean':
        return '<table:table-cell office:value-type="boolean" office:boolean-value="%s"%s/>' % (value, attributes)
    if kind == 'formula':
        return '<table:table-cell%s/>' % attributes
    return '<table:table-cell%s/>' % attributes


def table(name, rows, hidden=False):
    out = ['<table:table table:name="%s"%s>' % (name, ' table:style-name="ta_hidden"' if hidden else '')]
    for cells in rows:
        out.append('<table:table-row>' + ''.join(cells) + '</table:table-row>')
    out.append('</table:table>')
    return '\n'.join(out)


def calc_document():
    contacts = [
        [cell('string', '姓名'), cell('string', '手机'), cell('string', '生日'), cell('string', '添加时间'),
         cell('string', '备注'), cell('string', '单位名称'), cell('string', '婚否'), cell('string', '比例'),
         cell('string', '数量'), cell('string', '合计')],
        [cell('string', '张三'), cell('float', '13800138000'), cell('date', '1980-05-17', 'ce1'),
         cell('date', '2008-01-02T03:04:00', 'ce2'), cell('formula', formula='"备"&"注"'),
         cell('string', ''), cell('boolean', 'true'), cell('percentage', '0.125', 'ce4'),
         cell('float', '21'), cell('formula', formula='[.I2]*2')],
        [cell('string', '李四'), cell('string', '010-88886666'), cell('date', '2000-02-29', 'ce1'),
         cell('time', 'PT13H45M30S', 'ce3'), cell('formula', formula='1+2'), cell('formula', formula='""'),
         cell('formula', formula='1=2'), cell('formula', formula='1/0'), cell('float', '-3.75'),
         cell('formula', formula='[.I3]*2')],
        [cell('string', ''), cell('string', ''), cell('string', '只有第三列')],
        [cell('string', 'x', paragraph='王<text:span text:style-name="T1">五</text:span>加粗'),
         cell('string', '合并', span=3), cell('formula'), cell('formula'),
         cell('formula', formula='IF([.I3]<0;"负";"正")')],
    ]
    numbers = [[cell('float', str(i)), cell('float', str(i * 1000001)), cell('float', str(i + 0.5))]
               for i in range(1, 40)]
    return (FODS_HEAD + table('联系人', contacts) + table('隐藏表', [[cell('string', '看不见')]], hidden=True) +
            table('数字', numbers) + FODS_TAIL)


def calc_convert(fods_text, target, password=None):
    """Saves the flat ODS text as an Excel 97 workbook through a headless LibreOffice."""
    work = tempfile.mkdtemp()
    try:
        source = os.path.join(work, 'source.fods')
        with open(source, 'w', encoding='utf-8') as f:
            f.write(fods_text)
        profile = 'file://' + os.path.join(work, 'profile')
        pipe = 'xlscorpus%d' % os.getpid()
        office = subprocess.Popen(['soffice', '--headless', '--invisible', '--norestore',
                                   '-env:UserInstallation=' + profile,
                                   '--accept=pipe,name=%s;urp;' % pipe], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        try:
            import uno
            from com.sun.star.beans import PropertyValue

            def prop(name, value):
                p = PropertyValue()
                p.Name = name
                p.Value = value
                return p

            local = uno.getComponentContext()
            resolver = local.ServiceManager.createInstanceWithContext('com.sun.star.bridge.UnoUrlResolver', local)
            context = None
            for _ in range(120):
                try:
                    context = resolver.resolve('uno:pipe,name=%s;urp;StarOffice.ComponentContext' % pipe)
                    break
                except Exception:
                    time.sleep(0.5)
            desktop = context.ServiceManager.createInstanceWithContext('com.sun.star.frame.Desktop', context)
            document = desktop.loadComponentFromURL('file://' + source, '_blank', 0, (prop('Hidden', True),))
            if document is None:
                raise RuntimeError('LibreOffice could not load ' + source)
            arguments = [prop('FilterName', 'MS Excel 97')]
            if password:
                arguments.append(prop('Password', password))
            document.storeToURL('file://' + os.path.abspath(target), tuple(arguments))
            document.close(True)
            try:
                desktop.terminate()
            except Exception:
                pass
        except BaseException:
            office.kill()
            raise
        finally:
            try:
                office.wait(timeout=30)
            except subprocess.TimeoutExpired:
                office.kill()
                office.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else 'tests/platform/office/data'
    only = set(sys.argv[2:])
    os.makedirs(out, exist_ok=True)
    books = {
        'xlwt-cells.xls': xlwt_cells,
        'xlwt-1904.xls': xlwt_1904,
        'calc-cells.xls': lambda path: calc_convert(calc_document(), path),
    }
    for name, make in books.items():
        if only and name not in only:
            continue
        path = os.path.join(out, name)
        make(path)
        with open(path[:-4] + '.txt', 'w', encoding='utf-8') as f:
            f.write(expected_cells(path))
    # Encrypted: no cells to expect, the reader refuses it.
    if only and 'calc-encrypted.xls' not in only:
        return
    calc_convert(FODS_HEAD + '<table:table table:name="S"><table:table-row>' + cell('string', '机密') +
                 '</table:table-row></table:table>' + FODS_TAIL, os.path.join(out, 'calc-encrypted.xls'),
                 password='secret')


if __name__ == '__main__':
    main()
