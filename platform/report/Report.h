#pragma once

#include "platform/report/Band.h"
#include "platform/report/DBPipeline.h"
#include "platform/report/TextMeasurer.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>

class QWidget;

namespace vm::report {

enum class Orientation { Portrait, Landscape };
enum class DeviceType { Screen, Printer, Pdf };

// A report: page settings, columns and up to five bands. Lengths in thousandths of a millimetre; the paper is given
// upright and turned by the orientation.
class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    QString paperName() const { return m_paperName; }
    void setPaperName(const QString& name);
    int paperWidth() const { return m_paperWidth; }
    int paperHeight() const { return m_paperHeight; }
    void setPaperSize(int width, int height);
    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation orientation);
    // The page as laid out, orientation applied.
    int pageWidth() const;
    int pageHeight() const;
    int marginLeft() const { return m_margins[0]; }
    int marginTop() const { return m_margins[1]; }
    int marginRight() const { return m_margins[2]; }
    int marginBottom() const { return m_margins[3]; }
    void setMargins(int left, int top, int right, int bottom);
    int columns() const { return m_columns; }
    void setColumns(int count);
    // 0: the printable width divided by the columns.
    int columnWidth() const { return m_columnWidth; }
    void setColumnWidth(int width);
    // Details fill a row of columns before the next row (true) or a column to the bottom first (false).
    bool acrossThenDown() const { return m_acrossThenDown; }
    void setAcrossThenDown(bool on);
    bool twoPass() const { return m_twoPass; }
    void setTwoPass(bool on);

    Band* band(BandKind kind) const { return m_bands[size_t(kind)].get(); }
    // Replaces a band of that kind.
    Band* addBand(BandKind kind, int height);
    void removeBand(BandKind kind);

    DBPipeline* dataPipeline() const { return m_pipeline; }
    void setDataPipeline(DBPipeline* pipeline);

    DeviceType deviceType() const { return m_deviceType; }
    void setDeviceType(DeviceType type) { m_deviceType = type; }
    QString pdfFileName() const { return m_pdfFileName; }
    void setPdfFileName(const QString& path) { m_pdfFileName = path; }

    // True while pages are generated for printing or printed; some settings are ignored meanwhile.
    bool isPrinting() const { return m_printing; }
    void setPrinting(bool on);
    // True while a template is read into the report.
    bool isLoading() const { return m_loading; }

    // The device text is measured on outside printing (AutoSize); by default the screen device's.
    const TextMeasurer& measurer() const;
    // Tests measure on a fake; the report does not own it.
    void setMeasurer(const TextMeasurer* measurer);

    // Screen: opens the registered previewer modally. Printer: asks for a printer, then prints. Pdf: writes the
    // pages to pdfFileName. Returns false when nothing was printed (cancelled, no previewer, a write failed).
    bool print(QWidget* parent = nullptr);

    // Takes over the other report's page settings and bands; the other keeps none.
    void takeLayout(Report& other);
    void notifyChanged();

signals:
    // The layout or a setting changed.
    void changed();
    void printingChanged(bool printing);

private:
    friend class TemplateReader;
    template <typename T> void set(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        notifyChanged();
    }

    QString m_paperName = QStringLiteral("A4");
    int m_paperWidth = 210000;
    int m_paperHeight = 297000;
    Orientation m_orientation = Orientation::Portrait;
    std::array<int, 4> m_margins{6350, 6350, 6350, 6350};
    int m_columns = 1;
    int m_columnWidth = 0;
    bool m_acrossThenDown = true;
    bool m_twoPass = false;
    std::array<std::unique_ptr<Band>, BandKindCount> m_bands;
    QPointer<DBPipeline> m_pipeline;
    DeviceType m_deviceType = DeviceType::Screen;
    QString m_pdfFileName;
    bool m_printing = false;
    bool m_loading = false;
    const TextMeasurer* m_measurer = nullptr;
    mutable std::unique_ptr<TextMeasurer> m_ownMeasurer;
};

} // namespace vm::report
