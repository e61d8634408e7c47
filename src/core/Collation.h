#pragma once
// The one order of names, accounts and titles in every list of the program: Chinese by
// pinyin, letters without regard to case ("alipay" before "Bank"), as a Chinese reader looks
// things up. Lists that sort in memory use it; none leaves the order to the database, whose
// order is that of the code points.

#include <QCollator>
#include <QList>

#include <algorithm>
#include <numeric>
#include <vector>

QCollator RecordCollator();

// Sorts `items` by the text `textOf` gives for each, stably: items of equal text keep their
// order. One collation key per item, then plain key comparisons.
template <class T, class TextOf>
void SortByText(QList<T>& items, TextOf textOf) {
    const QCollator collator = RecordCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(items.size());
    for (const T& item : items) keys.push_back(collator.sortKey(textOf(item)));
    std::vector<qsizetype> order(items.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[a].compare(keys[b]) < 0; });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (qsizetype i : order) sorted.append(std::move(items[i]));
    items = std::move(sorted);
}
