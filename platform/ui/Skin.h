#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <array>

namespace vm {

// One look of the programs: a style sheet and the six-entry colour table windows paint their own parts with.
struct Skin {
    // Entries of the colour table.
    enum Entry { Face = 0, Light = 1, Border = 2, Content = 3, Highlight = 4, Text = 5 };
    static constexpr int EntryCount = 6;

    QString name;
    std::array<QColor, EntryCount> colors;
    QString styleSheet;

    static Skin fromColors(const QString& name, const std::array<QColor, EntryCount>& colors);
    // The skin's rules written with the current palette: what a widget that keeps its own look is given while a
    // skin is on (a style sheet cannot be switched off below a widget, only overridden).
    static QString plainStyleSheet();
};

// The skins shipped with the programs, numbered from 0.
class SkinStore {
public:
    SkinStore() = default;
    explicit SkinStore(QList<Skin> skins) : m_skins(std::move(skins)) {}

    static SkinStore builtIn();

    int count() const { return m_skins.size(); }
    const Skin& skin(int index) const { return m_skins.at(index); }

private:
    QList<Skin> m_skins;
};

} // namespace vm
