#pragma once

// Hands the memory the allocator holds free (in every thread's arena) back to the system, once
// a burst of work that allocated and released much of it is over.
void DevolverMemoriaLivre();
