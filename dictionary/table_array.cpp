#include "dictionary/table_array.h"

#include <new>

#include "dictionary/table.h"

namespace tavrin {

template <typename T>
TableArray<T>::TableArray(std::size_t size)
    : memory_(static_cast<T*>(std::calloc(size, sizeof(T)))), size_(size) {
  if (size != 0 && !memory_) throw std::bad_alloc();
}

template class TableArray<int32_t>;
template class TableArray<KeyNode>;

}  // namespace tavrin
