// The program's memory budget: up to how many bytes it keeps the values of
// a data file in memory, above which it reads the file in windows instead.
#ifndef FITREPORT_BUDGET_H
#define FITREPORT_BUDGET_H

#include <cstddef>

// Half the machine's physical memory, so that keeping the values cannot
// take the machine's memory from everything else on it (a larger request
// may be granted and then fail page by page); where the system does not say
// how much it has, no bound.  A build can set the budget with
// FITREPORT_MEMORY_BUDGET (bytes), as the tests' build of the windowed
// road does with 0.
std::size_t memory_budget();

#endif
