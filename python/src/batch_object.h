// tavrin.Batch, what segment_many and tokenize_many return: one object over a whole batch's
// results (BatchResults), a read-only sequence that makes each document's Items or Tokens when it
// is read. The calling thread then makes one object for the batch, not one per document, so the
// part of a batch done with the GIL held does not grow with the number of documents; a caller
// pays for the documents it reads.
//
// Ownership: Python owns the Batch; the Batch owns its BatchResults, whose blocks are shared with
// the Items and Tokens made from it. Thread safety: call everything here with the GIL held.
#pragma once

#include <pybind11/pybind11.h>

#include "batch_results.h"

namespace tavrin::python {

// A new Batch that takes the results over.
pybind11::object makeBatch(BatchResults results);

// Registers Batch in the module.
void addBatchType(pybind11::module_& m);

}  // namespace tavrin::python
