/*
 * Reads a legacy Excel workbook into memory and serves one worksheet's cells at a time. open()
 * loads the whole file and pulls the workbook stream out of the compound file through libgsf.
 * readGlobals() then walks the global records for the code page, date system, format texts, XF
 * format codes, worksheet offsets and shared strings. selectSheet() has readSheet() walk one
 * sheet's records from its offset, and addCell() files each cell into m_cells by row, in column
 * order, with sheet-local texts appended to m_strings behind the shared ones. value() and text()
 * look cells up by binary search and turn date-format numbers into text through serialText();
 * selectSheet() needs a successful open(), and close() resets the state.
 */
#include "platform/office/XlsReader.h"

#include "platform/office/Biff8Records.h"

#include "platform/text/DateFormats.h"

#include <QDate>
#include <QFile>
#include <QLoggingCategory>
#include <QTextCodec>
#include <QTime>
#include <QtEndian>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vm {

namespace {

// With QtWarningMsg as the default level, the debug messages from the compound-file log handler
// stay hidden unless the category is enabled.
Q_LOGGING_CATEGORY(lcXlsReader, "vm.office.xlsreader", QtWarningMsg)

const QString NotFoundText = QStringLiteral("文件不存在或无法打开");
const QString NotXlsText = QStringLiteral("不是Excel 97-2003工作簿(.xls)");
const QString NoWorkbookText = QStringLiteral("文件中没有Excel 97-2003工作簿");
const QString DamagedText = QStringLiteral("文件已损坏或不完整");
const QString StringsText = QStringLiteral("工作簿的字符串表无法读取");
const QString EncryptedText = QStringLiteral("工作簿已加密");
const QString NoSheetText = QStringLiteral("工作簿中没有可读的工作表");

using namespace biff8;

// addCell() drops any cell whose column or row reaches these bounds, which also caps the row
// vector at 65536 entries.
constexpr int MaxColumns = 256;
constexpr int MaxRows = 65536;
constexpr double LastSerial = 2958466; // 10000-01-01 in the 1900 system
// Days from 1899-12-30, day 0 of the 1900 system, to 1904-01-01, day 0 of the 1904 system.
constexpr double Days1904 = 1462;

// The first day number past 9999-12-31, which no date reads as, in the workbook's date system.
double lastSerial(bool from1904) {
    // Example: in the 1904 system the bound is 2958466 − 1462 = 2957004, since the same day has a
    // number 1462 lower there.
    return from1904 ? LastSerial - Days1904 : LastSerial;
}

// Little-endian reads of raw, possibly unaligned bytes; the caller must have checked that 2, 4 or
// 8 bytes lie in range.
quint16 u16(const uchar* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const uchar* p) {
    return qFromLittleEndian<quint32>(p);
}
double f64(const uchar* p) {
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double d;
    // memcpy reinterprets the eight bytes as an IEEE double without breaking aliasing rules.
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Decodes a packed RK number. With bit 1 set, the upper 30 bits are a signed integer, taken with a
// sign-preserving shift; with it clear, they are the top bits of a double whose low 34 bits are
// zero. Bit 0 set means the value was stored times 100. Example: rk = 1203 (0x4B3) has both bits
// set, so 1203 >> 2 = 300, and 300 / 100 gives 3.
double rkValue(quint32 rk) {
    double d;
    if (rk & 2) {
        d = double(qint32(rk) >> 2);
    } else {
        // The mask drops the two flag bits, and the shift places what is left as the high word of
        // the double.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&d, &bits, sizeof d);
    }
    return rk & 1 ? d / 100 : d;
}

// data points into the stream's QByteArray, so a Record stays valid only while that array is
// unchanged.
struct Record {
    quint16 type = 0;
    const uchar* data = nullptr;
    int size = 0;
};

// Walks the records of the stream from a position; every record lies wholly inside the stream.
class Records {
public:
    // Holds a reference to the stream, so the stream must outlive the walker; from is a byte
    // offset, and one out of range ends the walk at once.
    Records(const QByteArray& stream, qint64 from) : m_stream(stream), m_pos(from) {}
    bool next(Record* r) {
        if (m_pos < 0 || m_pos + 4 > m_stream.size())
            return false;
        const auto* p = reinterpret_cast<const uchar*>(m_stream.constData()) + m_pos;
        // Each record has a 4-byte header: its type, then its payload size, both 16-bit.
        const int size = u16(p + 2);
        // A payload running past the stream's end stops the walk rather than giving out a cut
        // record; the position stays put, so later calls fail too.
        if (m_pos + 4 + size > m_stream.size())
            return false;
        *r = {u16(p), p + 4, size};
        m_pos += 4 + size;
        return true;
    }
    // The type of the record next() would give, 0 at the end.
    quint16 peek() const {
        if (m_pos < 0 || m_pos + 4 > m_stream.size())
            return 0;
        return u16(reinterpret_cast<const uchar*>(m_stream.constData()) + m_pos);
    }

private:
    const QByteArray& m_stream;
    qint64 m_pos;
};

// The bytes of a record and its CONTINUE records. Character data that runs on into the next piece starts there
// with a fresh options byte (the width of the characters may change); other data simply runs on.
class Pieces {
public:
    // Empty pieces are not stored, so a CONTINUE record with no payload never counts as a boundary
    // in chars().
    void add(const uchar* data, int size) {
        if (size > 0)
            m_parts.push_back({data, size});
    }
    bool atEnd() const { return m_part >= m_parts.size(); }
    // Copies n bytes across piece boundaries; on false, out is partly written and the position has
    // moved.
    bool read(uchar* out, int n) {
        while (n > 0) {
            if (!available())
                return false;
            const Part& p = m_parts[m_part];
            const int take = std::min(n, p.size - m_at);
            std::memcpy(out, p.data + m_at, size_t(take));
            out += take;
            n -= take;
            m_at += take;
        }
        return true;
    }
    bool byte(quint8* v) { return read(v, 1); }
    bool word(quint16* v) {
        uchar b[2];
        if (!read(b, 2))
            return false;
        *v = u16(b);
        return true;
    }
    bool dword(quint32* v) {
        uchar b[4];
        if (!read(b, 4))
            return false;
        *v = u32(b);
        return true;
    }
    // The count is 64-bit because 4 × runs and the phonetic size both come straight from the file.
    bool skip(quint64 n) {
        while (n > 0) {
            if (!available())
                return false;
            const int take = int(std::min<quint64>(n, quint64(m_parts[m_part].size - m_at)));
            n -= quint64(take);
            m_at += take;
        }
        return true;
    }
    // Reads count characters, one or two bytes each. When a piece runs out, the next piece starts
    // with an options byte whose bit 0 sets the width for the rest. Example: 5 wide characters
    // with 6 bytes left take 3 here, then the next piece's options byte decides whether the last 2
    // are read as 1 or 2 bytes each.
    bool chars(int count, bool wide, QString* out) {
        out->reserve(count);
        while (count > 0) {
            if (atEnd())
                return false;
            const Part& p = m_parts[m_part];
            const int width = wide ? 2 : 1;
            // Only whole characters are counted, so a single byte left over for a wide character
            // gives n = 0 and is passed by when moving to the next piece.
            const int n = std::min(count, (p.size - m_at) / width);
            if (n == 0) {
                // The rest lies in the next piece, behind its own options byte (also when none fitted here).
                ++m_part;
                m_at = 0;
                quint8 options = 0;
                if (atEnd() || !byte(&options))
                    return false;
                wide = options & 1;
                continue;
            }
            const uchar* c = p.data + m_at;
            // Written in place: appending a character at a time checks the room for each of them.
            const qsizetype at = out->size();
            out->resize(at + n);
            QChar* to = out->data() + at;
            if (wide) {
                for (int i = 0; i < n; ++i)
                    to[i] = QChar(u16(c + 2 * i));
            } else {
                for (int i = 0; i < n; ++i)
                    to[i] = QChar(c[i]);
            }
            count -= n;
            m_at += n * width;
        }
        return true;
    }
    // A BIFF8 string: character count (one or two bytes), options, the runs of rich text and phonetic data.
    bool unicodeString(bool shortCount, QString* out) {
        quint16 count = 0;
        if (shortCount) {
            quint8 c = 0;
            if (!byte(&c))
                return false;
            count = c;
        } else if (!word(&count)) {
            return false;
        }
        quint8 options = 0;
        if (!byte(&options))
            return false;
        quint16 runs = 0;
        quint32 phonetic = 0;
        if ((options & 0x08) && !word(&runs))
            return false;
        if ((options & 0x04) && !dword(&phonetic))
            return false;
        return chars(count, options & 1, out) && skip(4ull * runs) && skip(phonetic);
    }

private:
    // A view into record data that the workbook stream owns.
    struct Part {
        const uchar* data;
        int size;
    };
    // Other data than characters runs on into the next piece as it stands.
    bool available() {
        while (!atEnd() && m_at >= m_parts[m_part].size) {
            ++m_part;
            m_at = 0;
        }
        return !atEnd();
    }
    std::vector<Part> m_parts;
    // m_part indexes m_parts, and m_at is the byte offset inside that piece.
    size_t m_part = 0;
    int m_at = 0;
};

// Maps a Windows code page number to a Qt codec name. Code pages not named here are tried as "CP"
// plus the number. A name Qt does not know falls back to windows-1252, and callers use the result
// without a null check.
QTextCodec* codecOf(int codepage) {
    QByteArray name;
    if (codepage == 936)
        name = "GBK";
    else if (codepage == 1252 || codepage == 32769)
        name = "windows-1252";
    else if (codepage >= 1250 && codepage <= 1258)
        name = "windows-" + QByteArray::number(codepage);
    else if (codepage == 950)
        name = "Big5";
    else if (codepage == 932)
        name = "Shift_JIS";
    else if (codepage == 10000)
        name = "macintosh";
    else
        name = "CP" + QByteArray::number(codepage);
    QTextCodec* codec = QTextCodec::codecForName(name);
    return codec ? codec : QTextCodec::codecForName("windows-1252");
}

// Reads the compound file's workbook stream, or says why not.
bool workbookStream(const QByteArray& file, QByteArray* stream, bool* biff5Name, QString* error) {
    // The static lambda runs once, on the first call, to start libgsf and install the log handler;
    // C++ makes this initialisation thread-safe.
    static const bool initialised = [] {
        gsf_init();
        // Damaged files make the compound-file layer complain on stderr; the reader says what failed itself.
        g_log_set_handler(
            "libgsf:msole", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
            [](const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
                qCDebug(lcXlsReader) << "compound file:" << message;
            },
            nullptr);
        return true;
    }();
    Q_UNUSED(initialised);
    GError* err = nullptr;
    // With FALSE, libgsf does not free the buffer, which the QByteArray still owns, so file must
    // outlive ole and book.
    GsfInput* input =
        gsf_input_memory_new(reinterpret_cast<const guint8*>(file.constData()), gsf_off_t(file.size()), FALSE);
    GsfInfile* ole = input ? gsf_infile_msole_new(input, &err) : nullptr;
    // The directory reader's own error detail is freed unread; the caller gets DamagedText
    // instead.
    if (err)
        g_error_free(err);
    if (input)
        g_object_unref(input);
    if (!ole) {
        *error = DamagedText;
        return false;
    }
    GsfInput* book = nullptr;
    // Takes the first child named Workbook or Book, ignoring case; biff5Name records whether it
    // was the Book name.
    for (int i = 0; i < gsf_infile_num_children(ole) && !book; ++i) {
        const QByteArray name(gsf_infile_name_by_index(ole, i));
        if (name.compare("Workbook", Qt::CaseInsensitive) == 0 || name.compare("Book", Qt::CaseInsensitive) == 0) {
            book = gsf_infile_child_by_index(ole, i);
            *biff5Name = name.compare("Book", Qt::CaseInsensitive) == 0;
        }
    }
    g_object_unref(ole);
    if (!book) {
        *error = NoWorkbookText;
        return false;
    }
    // A stream lies inside the file: a larger size is a damaged directory.
    const gsf_off_t size = gsf_input_size(book);
    bool ok = size >= 0 && size <= file.size();
    if (ok) {
        stream->resize(qsizetype(size));
        // A zero-size stream is left empty without a read; otherwise a null return from
        // gsf_input_read means the read failed.
        ok = size == 0 || gsf_input_read(book, size_t(size), reinterpret_cast<guint8*>(stream->data())) != nullptr;
    }
    g_object_unref(book);
    if (!ok) {
        stream->clear();
        *error = DamagedText;
    }
    return ok;
}

} // namespace

XlsReader::~XlsReader() {
    close();
}

// Reads the whole file into memory, since every later step, selectSheet() included, works on
// m_stream.
bool XlsReader::open(const QString& path) {
    close();
    m_error.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = NotFoundText;
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // A file without this eight-byte header is refused before libgsf sees it.
    if (!bytes.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) {
        m_error = NotXlsText;
        return false;
    }
    bool biff5Name = false;
    if (!workbookStream(bytes, &m_stream, &biff5Name, &m_error))
        return false;
    // close() drops what was partly read but leaves m_error as readGlobals() set it.
    if (!readGlobals()) {
        close();
        return false;
    }
    // Set before selectSheet(), which refuses to run on a closed reader.
    m_open = true;
    if (m_sheets.isEmpty() || !selectSheet(0)) {
        // Example: a workbook whose sheets are all charts has nothing in m_sheets and fails with
        // NoSheetText.
        const QString reason = m_sheets.isEmpty() || m_error.isEmpty() ? NoSheetText : m_error;
        close();
        m_error = reason;
        return false;
    }
    return true;
}

// Restores every field to its default except m_error, so errorString() still explains a failed
// open.
void XlsReader::close() {
    m_open = false;
    m_stream.clear();
    m_sheets.clear();
    m_dateXf.clear();
    m_strings.clear();
    m_cells.clear();
    m_shared = 0;
    m_rows = m_columns = 0;
    m_1904 = false;
    m_biff8 = true;
    m_codepage = 1252;
}

// Walks the globals from offset 0 to their EOF, gathering the code page, date mode, format texts
// by code, each XF's format code in XF order, the worksheets and the shared strings. The XF date
// flags are worked out only after EOF, because they need both the FORMAT texts and the full XF
// list.
bool XlsReader::readGlobals() {
    Records records(m_stream, 0);
    Record r;
    if (!records.next(&r) || r.type != Bof || r.size < 4) {
        m_error = NoWorkbookText;
        return false;
    }
    const quint16 version = u16(r.data);
    // Only 0x0600 (BIFF8) and 0x0500 are accepted; m_biff8 then picks how texts are read.
    if (version != 0x0600 && version != 0x0500) {
        m_error = NoWorkbookText;
        return false;
    }
    m_biff8 = version == 0x0600;
    // The codec is made when first needed for a BIFF5 byte string, from the code page read up to
    // that point.
    QTextCodec* codec = nullptr;
    QHash<int, QString> formats;
    std::vector<quint16> xfFormats;
    bool ended = false;
    while (!ended && records.next(&r)) {
        switch (r.type) {
        case Eof:
            ended = true;
            break;
        case FilePass:
            m_error = EncryptedText;
            return false;
        case CodePage:
            if (r.size >= 2)
                m_codepage = u16(r.data);
            break;
        case DateMode:
            // Any value other than 1, or a short record, means the 1900 system.
            m_1904 = r.size >= 2 && u16(r.data) == 1;
            break;
        case Format:
            // A 16-bit format code comes first. BIFF8 then holds a Unicode string with a 16-bit
            // count; BIFF5 holds one count byte and code-page bytes.
            if (r.size >= 3) {
                QString text;
                if (m_biff8) {
                    Pieces p;
                    p.add(r.data + 2, r.size - 2);
                    p.unicodeString(false, &text);
                } else {
                    // The count is cut to the record. Example: a count byte of 10 in an 8-byte
                    // record gives n = min(10, 5) = 5 bytes.
                    const int n = std::min<int>(r.data[2], r.size - 3);
                    if (!codec)
                        codec = codecOf(m_codepage);
                    text = codec->toUnicode(reinterpret_cast<const char*>(r.data + 3), n);
                }
                formats.insert(u16(r.data), text);
            }
            break;
        case Xf:
            if (r.size >= 4)
                xfFormats.push_back(u16(r.data + 2));
            break;
        case BoundSheet: {
            if (r.size < 7)
                break;
            // The offset of the sheet's BOF in the workbook stream, which readSheet() starts from.
            const quint32 offset = u32(r.data);
            const quint8 type = r.data[5];
            QString name;
            if (m_biff8) {
                Pieces p;
                p.add(r.data + 6, r.size - 6);
                // Sheet names use the short form, with a one-byte count.
                p.unicodeString(true, &name);
            } else {
                const int n = std::min<int>(r.data[6], r.size - 7);
                if (!codec)
                    codec = codecOf(m_codepage);
                name = codec->toUnicode(reinterpret_cast<const char*>(r.data + 7), n);
            }
            if (type == 0) // a worksheet (not a chart or macro sheet)
                m_sheets.append({name, offset});
            break;
        }
        case Sst: {
            // A BIFF5 workbook carrying this record, or a record too short for its two counts,
            // fails the open.
            if (!m_biff8 || r.size < 8) {
                m_error = StringsText;
                return false;
            }
            // The first count is not used; the second is the number of unique strings to read.
            const quint32 unique = u32(r.data + 4);
            Pieces p;
            p.add(r.data + 8, r.size - 8);
            // The table may go on into CONTINUE records, which are all gathered first so strings
            // can straddle them.
            while (records.peek() == Continue) {
                records.next(&r);
                p.add(r.data, r.size);
            }
            m_strings.clear();
            // Every string takes three bytes at least, so a count larger than the data is a lie.
            m_strings.reserve(std::min<quint64>(unique, quint64(m_stream.size()) / 3));
            // Any unreadable string fails the open, so every index below m_shared names a string
            // that was read.
            for (quint32 i = 0; i < unique; ++i) {
                QString s;
                if (!p.unicodeString(false, &s)) {
                    m_error = StringsText;
                    return false;
                }
                m_strings.push_back(std::move(s));
            }
            break;
        }
        default:
            break;
        }
    }
    // A globals substream that ends without EOF counts as damaged.
    if (!ended) {
        m_error = DamagedText;
        return false;
    }
    // Marks where the shared table ends; sheet-local texts go after it and are dropped on the next
    // selectSheet().
    m_shared = m_strings.size();
    m_dateXf.resize(xfFormats.size());
    for (size_t i = 0; i < xfFormats.size(); ++i)
        m_dateXf[i] = isDateFormat(xfFormats[i], formats.value(xfFormats[i]));
    return true;
}

QStringList XlsReader::sheetNames() const {
    QStringList names;
    for (const Sheet& s : m_sheets)
        names.append(s.name);
    return names;
}

// Clears the last sheet first, and again on failure, so a failed selection leaves no cells.
// Cutting m_strings back to m_shared drops the old sheet's own texts but keeps the shared table.
bool XlsReader::selectSheet(int index) {
    m_rows = m_columns = 0;
    m_cells.clear();
    m_strings.resize(m_shared);
    if (!m_open || index < 0 || index >= m_sheets.size())
        return false;
    if (!readSheet(m_sheets[index].offset)) {
        m_cells.clear();
        m_strings.resize(m_shared);
        m_rows = m_columns = 0;
        return false;
    }
    // One past the last row holding a cell, since addCell() grows m_cells up to it; m_columns was
    // raised along the way.
    m_rows = int(m_cells.size());
    return true;
}

// Appending is the common case. A column out of order or repeated is placed by binary search,
// which keeps each row sorted for cellAt().
void XlsReader::addCell(quint32 row, Cell cell) {
    if (row >= quint32(MaxRows) || cell.column >= MaxColumns)
        return;
    // Rows in a gap stay empty vectors, so m_cells is indexed directly by row.
    if (row >= m_cells.size())
        m_cells.resize(row + 1);
    // Example: a cell in column 4 raises m_columns to at least 5.
    m_columns = std::max(m_columns, cell.column + 1);
    std::vector<Cell>& cells = m_cells[row];
    if (cells.empty() || cells.back().column < cell.column) {
        cells.push_back(cell);
        return;
    }
    auto at = std::lower_bound(cells.begin(), cells.end(), cell.column,
                               [](const Cell& c, quint16 column) { return c.column < column; });
    if (at != cells.end() && at->column == cell.column)
        *at = cell; // the later record of a cell wins
    else
        cells.insert(at, cell);
}

// Walks one sheet's records from its BOF to the matching EOF, turning each cell record into a
// Cell; true only when that EOF is reached.
bool XlsReader::readSheet(quint32 offset) {
    Records records(m_stream, offset);
    Record r;
    if (!records.next(&r) || r.type != Bof || r.size < 4) {
        m_error = DamagedText;
        return false;
    }
    // BIFF5 texts need the code page's codec; BIFF8 texts carry their own characters.
    QTextCodec* codec = m_biff8 ? nullptr : codecOf(m_codepage);
    // A number becomes a date cell only when its XF has a date format and the value lies in the
    // range serialText() accepts. Example: 45000 with a date-format XF is a date, while −1 with
    // the same XF stays a number.
    auto numberCell = [this](quint16 column, quint16 xf, double value) {
        const bool date = xf < m_dateXf.size() && m_dateXf[xf] && value >= 0 && value < lastSerial(m_1904);
        return Cell{column, date ? Kind::Date : Kind::Number, false, -1, value};
    };
    // Sheet-local texts are appended to m_strings and referred to by index, like shared strings.
    auto textCell = [this](quint16 column, QString text) {
        m_strings.push_back(std::move(text));
        return Cell{column, Kind::Text, false, qint32(m_strings.size() - 1), 0};
    };
    // A formula whose result is text keeps it in the STRING record that follows.
    bool stringPending = false;
    // The cell that gets the pending formula's text when its STRING record arrives.
    quint16 pendingRow = 0;
    quint16 pendingColumn = 0;
    int depth = 0; // embedded charts bring BOF/EOF pairs of their own
    while (records.next(&r)) {
        // Records between a nested BOF and its EOF are skipped, depth counting the levels.
        if (r.type == Bof) {
            ++depth;
            continue;
        }
        if (r.type == Eof) {
            if (depth == 0)
                return true;
            --depth;
            continue;
        }
        if (depth > 0)
            continue;
        if (r.type != String && r.type != Continue && r.type != 0x04BC && r.type != 0x0221 && r.type != 0x0236)
            stringPending = false; // only SHRFMLA, ARRAY and TABLE may stand between a formula and its text
        // The STRING record and any CONTINUE after it are joined. BIFF8 holds a 16-bit count and
        // an options byte before the characters; BIFF5 holds a 16-bit count, then code-page bytes.
        if (r.type == String && stringPending) {
            stringPending = false;
            QString text;
            Pieces p;
            p.add(r.data, r.size);
            while (records.peek() == Continue) {
                Record c;
                records.next(&c);
                p.add(c.data, c.size);
            }
            if (m_biff8) {
                quint16 count = 0;
                quint8 options = 0;
                if (p.word(&count) && p.byte(&options))
                    p.chars(count, options & 1, &text);
            } else if (r.size >= 2) {
                const int n = std::min<int>(u16(r.data), r.size - 2);
                text = codec->toUnicode(reinterpret_cast<const char*>(r.data + 2), n);
            }
            // Replaces the blank the formula placed, since addCell() lets the later record of a
            // cell win.
            addCell(pendingRow, textCell(pendingColumn, std::move(text)));
            continue;
        }
        // Every cell record starts with row, column and XF index, six bytes in all.
        if (r.size < 6)
            continue;
        const quint16 row = u16(r.data);
        const quint16 column = u16(r.data + 2);
        const quint16 xf = u16(r.data + 4);
        switch (r.type) {
        case Number:
            if (r.size >= 14)
                addCell(row, numberCell(column, xf, f64(r.data + 6)));
            break;
        case Rk:
            if (r.size >= 10)
                addCell(row, numberCell(column, xf, rkValue(u32(r.data + 6))));
            break;
        case MulRk: {
            // Row, first column, then (XF, RK) pairs, then the last column.
            const int pairs = (r.size - 6) / 6;
            for (int i = 0; i < pairs; ++i) {
                // The 6 subtracted covers the 4 leading bytes and the 2-byte last column. Example:
                // an 18-byte record gives (18 − 6) / 6 = 2 pairs, read at bytes 4 and 10.
                const uchar* p = r.data + 4 + 6 * i;
                addCell(row, numberCell(quint16(column + i), u16(p), rkValue(u32(p + 2))));
            }
            break;
        }
        case Blank:
            addCell(row, {column, Kind::Blank, false, -1, 0});
            break;
        case MulBlank: {
            // One 2-byte XF per column lies between the first-column field and the last column, so
            // (size − 6) / 2 counts them.
            const int count = (r.size - 6) / 2;
            for (int i = 0; i < count; ++i)
                addCell(row, {quint16(column + i), Kind::Blank, false, -1, 0});
            break;
        }
        case LabelSst:
            if (r.size >= 10) {
                const quint32 index = u32(r.data + 6);
                // An index past the shared table fails the sheet, so value() never reads outside
                // m_strings.
                if (index >= m_shared) {
                    m_error = StringsText;
                    return false;
                }
                addCell(row, {column, Kind::Text, false, qint32(index), 0});
            }
            break;
        case Label:
        case RString: {
            QString text;
            if (m_biff8) {
                Pieces p;
                p.add(r.data + 6, r.size - 6);
                p.unicodeString(false, &text);
            } else if (r.size >= 8) {
                const int n = std::min<int>(u16(r.data + 6), r.size - 8);
                text = codec->toUnicode(reinterpret_cast<const char*>(r.data + 8), n);
            }
            addCell(row, textCell(column, std::move(text)));
            break;
        }
        case BoolErr:
            // Byte 6 holds the value and byte 7 flags an error; an error cell is kept as a blank
            // so it still counts toward the used range.
            if (r.size >= 8) {
                if (r.data[7] == 0)
                    addCell(row, {column, Kind::Boolean, r.data[6] != 0, -1, 0});
                else
                    addCell(row, {column, Kind::Blank, false, -1, 0});
            }
            break;
        case Formula: {
            if (r.size < 14)
                break;
            const uchar* result = r.data + 6;
            // A result ending in 0xFFFF is not a number, and byte 0 then gives its type; any other
            // bit pattern is the double itself.
            if (u16(result + 6) != 0xFFFF) {
                addCell(row, numberCell(column, xf, f64(result)));
                break;
            }
            switch (result[0]) {
            case 0:
                stringPending = true;
                pendingRow = row;
                pendingColumn = column;
                // Until its STRING record arrives the cell is there, empty.
                addCell(row, {column, Kind::Blank, false, -1, 0});
                break;
            case 1:
                addCell(row, {column, Kind::Boolean, result[2] != 0, -1, 0});
                break;
            case 3:
                // Type 3 is an empty text, stored at once without waiting for a STRING record.
                addCell(row, textCell(column, QString(QLatin1String(""))));
                break;
            default: // an error value
                addCell(row, {column, Kind::Blank, false, -1, 0});
                break;
            }
            break;
        }
        default:
            break;
        }
    }
    // The sheet ends before its EOF: the rest of its cells are lost.
    m_error = DamagedText;
    return false;
}

namespace {

// The sections of a format code without the parts that print as they stand: quoted text, escaped and padding
// characters, and bracketed colours, conditions and locales ([h], [mm] and [ss] are elapsed times and stay).
QString formatLetters(const QString& format) {
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('"')) {
            const qsizetype end = format.indexOf(QLatin1Char('"'), i + 1);
            // An unclosed quote or bracket ends the scan, keeping only what came before it.
            if (end < 0)
                break;
            i = end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // Also skips the character after, which prints as it stands or serves as padding.
            ++i;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = format.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                break;
            // Example: [hh] keeps "hh", while [Red] and [$-409] are dropped, since their letters
            // are not one repeated h, m or s.
            const QString inside = format.mid(i + 1, end - i - 1).toLower();
            if (!inside.isEmpty() && inside.count(inside[0]) == inside.size() &&
                (inside[0] == QLatin1Char('h') || inside[0] == QLatin1Char('m') || inside[0] == QLatin1Char('s')))
                out += inside;
            i = end;
        } else {
            out += c.toLower();
        }
    }
    return out;
}

} // namespace

// Counts date letters (y, m, d, h, s and three further characters checked by code point) against
// digit placeholders in the stripped code; a tie goes to the date. Example: "mm:ss.0" gives 4 date
// letters and 1 number letter, so true; "0.00" gives none and 3, so false.
bool XlsReader::isDateFormat(int code, const QString& format) {
    if (format.isEmpty()) {
        // Built-in codes that carry no text in the file; 27-36 and 50-58 are the East Asian dates.
        return (code >= 14 && code <= 22) || (code >= 27 && code <= 36) || (code >= 45 && code <= 47) ||
               (code >= 50 && code <= 58);
    }
    const QString letters = formatLetters(format);
    // formatLetters() lowercases, so General matches in any case.
    if (letters.contains(QLatin1String("general")))
        return false;
    int dateLetters = 0;
    int numberLetters = 0;
    for (const QChar c : letters) {
        if (QStringView(u"ymdhs").contains(c) || c == QChar(0x5E74) || c == QChar(0x6708) || c == QChar(0x65E5))
            ++dateLetters;
        else if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?'))
            ++numberLetters;
    }
    // "0.00E+00" names no date although it holds an "e".
    if (letters.contains(QLatin1String("e+")) || letters.contains(QLatin1String("e-")))
        return false;
    return dateLetters > 0 && dateLetters >= numberLetters;
}

// Splits the day number into whole days and seconds rounded to the nearest second. Example:
// 45000.5 in the 1900 system gives 45000 days and 43200 seconds; as 45000 ≥ 60, the base is
// 1899-12-30, and the result is that date plus 45000 days, then the time 12:00:00, in the
// program's formats.
QString XlsReader::serialText(double serial, bool from1904) {
    const double last = lastSerial(from1904);
    // Written as !(serial >= 0) so NaN is refused too.
    if (!(serial >= 0) || serial >= last)
        return {};
    auto days = static_cast<qint64>(serial);
    auto seconds = static_cast<qint64>(std::llround((serial - double(days)) * 86400.0));
    // Example: 1.999999999 rounds to 86400 seconds, so it becomes day 2 at 00:00:00.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    if (double(days) >= last) // the last second of 9999-12-31 rounded into the day after
        return {};
    const QString time = DateFormats::formatTime(QTime(0, 0).addSecs(int(seconds)));
    // Day 0 of the 1900 system (1899-12-30) stands for a time of day alone; in the 1904 system it is 1904-01-01.
    if (days == 0 && !from1904)
        return time;
    // Day 60 of the 1900 system is a 29 February that never was, so the days before it count from a day later.
    const QDate base = from1904 ? QDate(1904, 1, 1) : QDate(1899, 12, days < 60 ? 31 : 30);
    const QString date = DateFormats::formatDate(base.addDays(days));
    // Midnight gives the date alone.
    return seconds ? date + QLatin1Char(' ') + time : date;
}

// Null outside the used range, or for a column with no cell in its row; rows are sorted by column,
// so lower_bound finds the cell.
const XlsReader::Cell* XlsReader::cellAt(int row, int column) const {
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return nullptr;
    const std::vector<Cell>& cells = m_cells[size_t(row)];
    const auto at =
        std::lower_bound(cells.begin(), cells.end(), column, [](const Cell& c, int col) { return c.column < col; });
    return at == cells.end() || at->column != column ? nullptr : &*at;
}

QVariant XlsReader::value(int row, int column) const {
    const Cell* at = cellAt(row, column);
    if (!at)
        return {};
    switch (at->kind) {
    case Kind::Blank:
        return {};
    case Kind::Text:
        return m_strings[size_t(at->string)];
    case Kind::Boolean:
        return at->flag;
    case Kind::Date:
        // A date whose text comes back empty falls through and reads as a number.
        if (const QString text = serialText(at->number, m_1904); !text.isEmpty())
            return text;
        [[fallthrough]];
    case Kind::Number: {
        const double d = at->number;
        // Doubles hold every integer up to 2^53 ≈ 9.007e15, so whole numbers below 9.0e15 in
        // magnitude become qint64 exactly. Example: 12345678901.0 reads as the integer
        // 12345678901.
        if (std::floor(d) == d && std::fabs(d) < 9.0e15)
            return qint64(d);
        return d;
    }
    }
    return {};
}

QString XlsReader::numberText(double value) {
    if (std::floor(value) == value && std::fabs(value) < 9.0e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString XlsReader::text(int row, int column) const {
    // What value() holds, as text, without making the variant first: an import asks for every cell.
    const Cell* cell = cellAt(row, column);
    if (!cell)
        return {};
    switch (cell->kind) {
    case Kind::Blank:
        return {};
    case Kind::Text:
        return m_strings[size_t(cell->string)];
    case Kind::Boolean:
        // As the platform's variant-to-text conversion writes a boolean.
        return cell->flag ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Date:
        if (QString text = serialText(cell->number, m_1904); !text.isEmpty())
            return text;
        [[fallthrough]];
    case Kind::Number:
        return numberText(cell->number);
    }
    return {};
}

} // namespace vm
