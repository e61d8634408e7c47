#pragma once
// The address book as the list window holds it: every entry of the user, read once, searched,
// filtered by category and sorted in memory. Tens of thousands of entries stay quick: a
// filter is one pass over the entries, a sort compares precomputed collation keys.

#include "addressbook/TxlRecords.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QStringMatcher>

#include <optional>

class TxlTable : public QAbstractTableModel {
    Q_OBJECT
public:
    // The grid's columns, in order.
    enum Column {
        ColName,
        ColHomeTel,
        ColQQ,
        ColEmail,
        ColMobile,
        ColTel,
        ColCompany,
        ColumnCount
    };
    static ContactField fieldOfColumn(int column);
    // Every column but the last ("单位") sorts on a click on its title.
    static bool sortable(int column) { return column >= 0 && column < ColCompany; }

    explicit TxlTable(QObject* parent = nullptr);

    // Replaces the entries; no filter, no order.
    void setContacts(QList<Contact> contacts);

    // The entries shown, in the order shown.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    const Contact& contactAt(int row) const;
    QList<Contact> shownContacts() const;
    // All entries held, shown or not.
    int totalCount() const { return int(order_.size()); }

    // Entries whose `field` holds `text` (taken literally, letters in either case); with a
    // category, only those of it. Replaces any other filter.
    void filterByText(ContactField field, const QString& text, std::optional<int> category);
    // Entries of one category. Replaces any other filter.
    void filterByCategory(int category);
    // No filter: every entry.
    void showAll();
    bool filtered() const { return filter_.kind != Filter::None; }

    // Orders the entries by the column's text, ascending (Chinese by pinyin); the order stays
    // through later filters. Columns that do not sort are ignored.
    void sortByColumn(int column);
    int sortColumn() const { return sortColumn_; }

    // A new entry joins the list at its place in the order, and stays shown even when it does
    // not match the filter, until the next filter. Answers its row.
    int addContact(const Contact& c);
    // Entries added together (an import), the same way.
    void addContacts(const QList<Contact>& contacts);
    // Replaces the entry of `row`; it stays where it is until the next filter or sort.
    void setContactAt(int row, const Contact& c);
    void removeContactAt(int row);
    // The row of entry `id`, or -1 when it is not shown.
    int rowOfId(int id) const;

private:
    struct Filter {
        enum Kind { None, Text, Category } kind = None;
        ContactField field = ContactField::Name;
        QString text;
        std::optional<int> category;
        QStringMatcher matcher;
    };
    bool matches(const Contact& c) const;
    void applyFilter();  // rebuilds shown_ from order_ (no model reset)
    // Where slot `slot` belongs in `list` (slots in sort order); the end when not sorted.
    qsizetype sortedPlace(const QList<int>& list, int slot) const;
    // Puts `list` in the order of the sort column (stable); nothing when not sorted.
    void sortSlots(QList<int>& list) const;
    // Puts the shown entries in the order of order_.
    void sortShown();
    int storeSlot(const Contact& c);

    QList<Contact> contacts_;  // slots; a removed entry leaves a slot with id -1
    QList<int> order_;         // live slots in sort order
    QList<int> shown_;         // the shown slots, a subsequence of order_
    Filter filter_;
    int sortColumn_ = -1;
    QCollator collator_;
};
