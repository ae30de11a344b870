#include "foundation/wide_string_list.h"

// The list's members are made once here rather than in every user of the header.
template class cValueArray<cWString>;

cWStringList::cWStringList() = default;

cWStringList::cWStringList(int32_t count) : cValueArray<cWString>(count) {}

cWStringList::cWStringList(const cWStringList& other) = default;

cWStringList& cWStringList::operator=(const cWStringList& other) = default;

cWStringList::~cWStringList() = default;
