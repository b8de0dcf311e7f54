#pragma once
// How the heap serves the tasks of a batch, at any limit: every block, pictures and codec
// buffers included, comes from the arenas and stays there when freed, so the next task reuses
// it instead of mapping and faulting fresh pages in (mapping the large blocks of tasks side by
// side kept the peak level but made batches at a limit of 8 two to three times slower). What
// holds the creep of the peak down is the threads: a conversion and a read-ahead never share a
// pooled thread, so each thread's arena holds the memory of one kind of work.

namespace engine {

// The program takes charge of the heap's thresholds, each unless the user set it in the
// environment.
void TakeChargeOfHeap();
// Whether the program has taken charge of both (and the environment left them to it).
bool HeapInOurCharge();

} // namespace engine
