#pragma once

#include <QStringList>
#include <QTreeWidget>

namespace vm::test {

enum class MarkExpanded { No, Yes };

// The tree as one text: "Name(Child Child)" per node in tree order, roots joined by blanks; with MarkExpanded::Yes,
// a "+" after the name of an expanded node.
inline QString nodeText(const QTreeWidgetItem* node, MarkExpanded mark = MarkExpanded::No) {
    QString text = node->text(0);
    if (mark == MarkExpanded::Yes && node->isExpanded())
        text += QLatin1Char('+');
    if (node->childCount() > 0) {
        QStringList children;
        for (int i = 0; i < node->childCount(); ++i)
            children << nodeText(node->child(i), mark);
        text += QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return text;
}

inline QString treeText(const QTreeWidget* tree, MarkExpanded mark = MarkExpanded::No) {
    QStringList roots;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        roots << nodeText(tree->topLevelItem(i), mark);
    return roots.join(QLatin1Char(' '));
}

} // namespace vm::test
