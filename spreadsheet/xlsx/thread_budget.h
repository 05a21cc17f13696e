#pragma once
// The threads of a save: how many a budget of 0 means, and how a budget is
// split between making a sheet's XML and deflating it, which run at the
// same time, so that never more threads work at once than the budget.

namespace spreadsheet::xlsx {

// `threads` as asked; 0: one per core. At least one.
unsigned SaveThreads(unsigned threads);

// The workers beside the calling thread, which hands the sheet's XML from
// the one stage to the other and writes the deflated bytes.
struct ThreadSplit {
  // Make the XML; none: the calling thread makes it.
  unsigned xml_workers = 0;
  // Deflate it; none: the calling thread deflates it.
  unsigned deflate_workers = 0;

  bool operator==(const ThreadSplit&) const = default;
};

// The split of `budget` threads (at least one), the calling thread among
// them, that saves a sheet fastest: xml_workers + deflate_workers + 1 is
// the budget.
ThreadSplit SplitThreads(unsigned budget);

}  // namespace spreadsheet::xlsx
