#pragma once
// Keeps freed memory of large replies in the process instead of handing it back to the system after
// every parse: a whole-market reply is parsed every minute, and returning and re-faulting its pages
// cost several times the parse itself.
void TuneAllocatorForLargeReplies();
