#pragma once

#include "fuzzsupport.h"

#include <QString>

#include <type_traits>
#include <utility>

template<class T, class = void>
struct FuzzComparable : std::false_type
{
};
template<class T>
struct FuzzComparable<T, std::void_t<decltype(std::declval<T const &>() == std::declval<T const &>())>>
    : std::true_type
{
};

// What every reader of a list does with a reply: parse it twice (the second
// time an update of held records), write it, read the written text back into
// a fresh list and, where the list can be copied, into a copy.
template<class List>
void fuzzList(List &list, QByteArray const &bytes)
{
    fuzzParse(list, bytes);
    fuzzParse(list, bytes);
    const QString text = list.stream();
    if constexpr (std::is_copy_constructible<List>::value) {
        List copy(list);
        FUZZ_CHECK(copy.items.size() == list.items.size());
        if constexpr (FuzzComparable<List>::value)
            (void)(copy == list);
        fuzzParse(copy, text.toUtf8());
        (void)copy.stream();
    }
    if constexpr (std::is_default_constructible<List>::value) {
        List fresh;
        fuzzParse(fresh, text.toUtf8());
        (void)fresh.stream();
    }
    const QList<int> ids = list.ids();
    for (int i = 0; i < list.size(); ++i) {
        (void)list.item(i)->stream();
        FUZZ_CHECK(list.withId(ids.at(i)) != nullptr);
    }
    (void)list.item(-1);
    (void)list.item(list.size());
}
