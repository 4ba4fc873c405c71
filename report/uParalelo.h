#pragma once

// Work the report engine splits across threads: a long list's text layout and its PDF pages.

#include <functional>

// Runs ATarefa(0) .. ATarefa(AQuantas - 1) at once, 0 on the calling thread and the others on
// the engine's pooled threads, and returns when all have ended, rethrowing the first failure.
// The pooled threads are kept between calls, so that each keeps its font engines (making one
// waits on a lock all threads share), and end with the application.
void EmParalelo(int AQuantas, const std::function<void(int)>& ATarefa);

// Threads worth using at once: the cores this process may run on.
int NucleosRelatorio();
