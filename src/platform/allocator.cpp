#include "platform/allocator.h"

#include <malloc.h>

void TuneAllocatorForLargeReplies() {
    // 64 MB covers the largest replies (the snapshot, K-line histories) several times over.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
}
