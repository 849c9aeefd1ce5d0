#pragma once
#include <QStyledItemDelegate>

// The cell editor of the editor's number grids: digits, signs and one decimal separator get
// through, "," is typed as "."; a lone "+" or "-" typed over a number signs that number.
class NumericCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Which separator a cell's text may hold when it is read back.
    enum Separators { PointOnly = 0, PointOrComma = 1 };

    NumericCellDelegate(int separators, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    int separators_;
};

// The number in a cell's text. With PointOrComma either character is the one separator; a
// text holding more than one of them is no number.
double ParseCellNumber(const QString& text, int separators, bool* valid);
