/*
 * Keeps every entry in contacts_ as a fixed slot and shows them through two lists of slot indexes.
 * order_ holds the live slots in sort order, and shown_ holds the displayed ones as a subsequence
 * of it. A filter rebuilds shown_ from order_ in one pass. A sort reorders order_ by collated text
 * and then brings shown_ into the same order. An added entry goes into both lists at its sorted
 * place. A removal empties the slot instead of erasing it, so no index held in order_ or shown_
 * shifts. Every change is bracketed by the model's reset, insert, remove or dataChanged notices.
 */
#include "addressbook/TxlTable.h"

#include "core/Collation.h"

#include <algorithm>
#include <numeric>

// ColName and every unknown column, ColumnCount included, map to the name.
ContactField TxlTable::fieldOfColumn(int column) {
    switch (column) {
        case ColHomeTel:
            return ContactField::HomeTel;
        case ColQQ:
            return ContactField::QQ;
        case ColEmail:
            return ContactField::Email;
        case ColMobile:
            return ContactField::Mobile;
        case ColTel:
            return ContactField::Tel;
        case ColCompany:
            return ContactField::Company;
        default:
            return ContactField::Name;
    }
}

TxlTable::TxlTable(QObject* parent) : QAbstractTableModel(parent), collator_(RecordCollator()) {}

void TxlTable::setContacts(QList<Contact> contacts) {
    beginResetModel();
    contacts_ = std::move(contacts);
    // Slots 0..n-1 in load order: three entries give order_ = shown_ = {0,1,2}. A sortColumn_ of
    // -1 keeps that order.
    order_.resize(contacts_.size());
    std::iota(order_.begin(), order_.end(), 0);
    shown_ = order_;
    filter_ = {};
    sortColumn_ = -1;
    endResetModel();
}

int TxlTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(shown_.size());
}

int TxlTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TxlTable::data(const QModelIndex& index, int role) const {
    // Only the row is checked, because fieldOfColumn maps any column to some field.
    if (!index.isValid() || index.row() >= shown_.size()) return {};
    const Contact& c = contacts_[shown_[index.row()]];
    if (role == Qt::DisplayRole) return FieldOf(c, fieldOfColumn(index.column()));
    // QQ numbers are cut off in their narrow column: the tip shows the whole.
    if (role == Qt::ToolTipRole && index.column() == ColQQ && !c.qq.isEmpty()) return c.qq;
    return {};
}

QVariant TxlTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case ColName:
            return tr("姓名");
        case ColHomeTel:
            return tr("家庭电话");
        case ColQQ:
            return tr("QQ号");
        case ColEmail:
            return tr("Email");
        case ColMobile:
            return tr("手机");
        case ColTel:
            return tr("办公电话");
        case ColCompany:
            return tr("单位");
        default:
            return {};
    }
}

const Contact& TxlTable::contactAt(int row) const {
    // The view row indexes shown_, which yields the slot in contacts_.
    return contacts_[shown_.at(row)];
}

QList<Contact> TxlTable::shownContacts() const {
    QList<Contact> list;
    list.reserve(shown_.size());
    for (int slot : shown_) list.append(contacts_[slot]);
    return list;
}

bool TxlTable::matches(const Contact& c) const {
    switch (filter_.kind) {
        case Filter::None:
            return true;
        case Filter::Category:
            // filterByCategory always sets the category, so this dereference has a value for this
            // kind.
            return c.type == *filter_.category;
        case Filter::Text:
            // An absent category admits every category. The text is then searched as a substring
            // of the one chosen field.
            if (filter_.category && c.type != *filter_.category) return false;
            return filter_.matcher.indexIn(FieldOf(c, filter_.field)) >= 0;
    }
    return true;
}

void TxlTable::applyFilter() {
    shown_.clear();
    if (filter_.kind == Filter::None) {
        // Without a filter the whole order is copied and no entry is tested.
        shown_ = order_;
        return;
    }
    // Walking order_ keeps shown_ in sort order, so it stays a subsequence of order_.
    for (int slot : order_)
        if (matches(contacts_[slot])) shown_.append(slot);
}

void TxlTable::filterByText(ContactField field, const QString& text, std::optional<int> category) {
    beginResetModel();
    // Digits and Chinese have no case: matched as they are, which is several times quicker.
    const bool cased = text.toLower() != text || text.toUpper() != text;
    // One matcher for the whole pass: its tables are made once, not for every entry.
    filter_ = {Filter::Text, field, text, category,
               QStringMatcher(text, cased ? Qt::CaseInsensitive : Qt::CaseSensitive)};
    applyFilter();
    endResetModel();
}

void TxlTable::filterByCategory(int category) {
    beginResetModel();
    filter_ = {};
    filter_.kind = Filter::Category;
    filter_.category = category;
    applyFilter();
    endResetModel();
}

void TxlTable::showAll() {
    beginResetModel();
    filter_ = {};
    applyFilter();
    endResetModel();
}

void TxlTable::sortSlots(QList<int>& list) const {
    // With a sortColumn_ of -1, as after setContacts, the list keeps its load or insertion order.
    if (sortColumn_ < 0) return;
    const ContactField field = fieldOfColumn(sortColumn_);
    SortByText(list, [this, field](int slot) { return FieldOf(contacts_[slot], field); });
}

void TxlTable::sortShown() {
    // Without a filter every entry is shown: the order is the one just made.
    if (filter_.kind == Filter::None)
        shown_ = order_;
    else  // the shown entries (new ones that do not match the filter too) stay shown, in order
        sortSlots(shown_);
}

void TxlTable::sortByColumn(int column) {
    // Unsortable columns, ColCompany or out of range, return before the reset, so the view is not
    // disturbed.
    if (!sortable(column)) return;
    beginResetModel();
    sortColumn_ = column;
    // order_ is sorted first because sortShown copies it when there is no filter.
    sortSlots(order_);
    sortShown();
    endResetModel();
}

qsizetype TxlTable::sortedPlace(const QList<int>& list, int slot) const {
    // When nothing is sorted, a new slot goes at the end.
    if (sortColumn_ < 0) return list.size();
    const ContactField field = fieldOfColumn(sortColumn_);
    const QString& text = FieldOf(contacts_[slot], field);
    // After every entry that does not sort after it: equal texts keep the order of adding.
    const auto at = std::upper_bound(list.begin(), list.end(), slot, [&](int, int other) {
        return collator_.compare(text, FieldOf(contacts_[other], field)) < 0;
    });
    return at - list.begin();
}

int TxlTable::storeSlot(const Contact& c) {
    contacts_.append(c);
    // The new slot is the last index; it is placed in order_ before shown_ is touched.
    const int slot = int(contacts_.size() - 1);
    order_.insert(sortedPlace(order_, slot), slot);
    return slot;
}

int TxlTable::addContact(const Contact& c) {
    const int slot = storeSlot(c);
    // Its row is searched in shown_ separately, so a new entry that fails the filter still gets a
    // row among the shown ones.
    const qsizetype row = sortedPlace(shown_, slot);
    beginInsertRows({}, int(row), int(row));
    shown_.insert(row, slot);
    endInsertRows();
    return int(row);
}

void TxlTable::addContacts(const QList<Contact>& contacts) {
    if (contacts.isEmpty()) return;
    beginResetModel();
    // All appended, then sorted once: tens of thousands of imported entries cost one sort,
    // not one insertion into the middle of the list each.
    for (const Contact& c : contacts) {
        // Each new slot also joins shown_ unfiltered, following addContact's rule that new entries
        // stay shown until the next filter.
        contacts_.append(c);
        order_.append(int(contacts_.size() - 1));
        shown_.append(int(contacts_.size() - 1));
    }
    // order_ is sorted first; sortShown then copies it when there is no filter, or re-sorts shown_
    // together with the new slots.
    sortSlots(order_);
    sortShown();
    endResetModel();
}

void TxlTable::setContactAt(int row, const Contact& c) {
    contacts_[shown_.at(row)] = c;
    // Neither order_ nor shown_ changes, so the row keeps its place even if its sort text changed;
    // the notice covers every column.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void TxlTable::removeContactAt(int row) {
    // The slot is read before the row leaves shown_.
    const int slot = shown_.at(row);
    beginRemoveRows({}, row, row);
    shown_.removeAt(row);
    // removeOne scans order_ for the slot, and totalCount, which counts order_, drops by one.
    order_.removeOne(slot);
    // An empty Contact (id -1) is left in the slot instead of erasing it, because erasing would
    // renumber every later slot held in order_ and shown_.
    contacts_[slot] = Contact{};
    endRemoveRows();
}

int TxlTable::rowOfId(int id) const {
    // Only shown rows are searched, so an entry hidden by the filter answers -1.
    for (qsizetype r = 0; r < shown_.size(); ++r)
        if (contacts_[shown_[r]].id == id) return int(r);
    return -1;
}
