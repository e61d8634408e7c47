#pragma once
// The rows of a record list as a grid shows them: one column per field, each with its title
// and how its text is made from a row. `Row` has an `int id`.

#include <QAbstractTableModel>
#include <QList>

#include <functional>
#include <utility>

template <class Row>
class RecordListModel : public QAbstractTableModel {
public:
    struct Column {
        QString title;
        std::function<QString(const Row&)> text;
        // Narrow columns cut long values off: the tip shows them whole.
        bool tip = false;
    };

    RecordListModel(QList<Column> columns, QObject* parent)
        : QAbstractTableModel(parent), columns_(std::move(columns)) {}

    void setRows(QList<Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const QList<Row>& rows() const { return rows_; }
    void replaceRow(int row, const Row& value) {
        rows_[row] = value;
        emit this->dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    }
    // Named so as not to hide QAbstractItemModel::removeRow, which views may call.
    void dropRow(int row) {
        beginRemoveRows({}, row, row);
        rows_.removeAt(row);
        endRemoveRows();
    }
    // The row that shows the record `id`; -1 when it is not listed.
    int rowOf(int id) const {
        for (int r = 0; r < rows_.size(); ++r)
            if (rows_[r].id == id) return r;
        return -1;
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(columns_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rows_.size() || index.column() >= columns_.size())
            return {};
        const Column& column = columns_[index.column()];
        if (role == Qt::DisplayRole) return column.text(rows_[index.row()]);
        if (role == Qt::ToolTipRole && column.tip) {
            const QString text = column.text(rows_[index.row()]);
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= columns_.size())
            return {};
        return columns_[section].title;
    }

private:
    QList<Column> columns_;
    QList<Row> rows_;
};
