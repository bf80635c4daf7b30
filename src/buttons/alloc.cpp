/* Heap blocks of the GradButton control, with the hooks that let a test make one fail, count
 * what is still allocated and see a block that is read after its release.
 *
 * Each block carries its size in a header in front of it, so that a release can scribble over
 * it when a test asks for that. */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "allochook.h"
#include "buttonp.h"

LONG cButtonAllocsBeforeFailure = -1;
LONG cButtonBlocksLive = 0;
BOOL fButtonScribbleFreed = FALSE;

typedef union _BLOCKHEADER {
    size_t cb;
    max_align_t align;
} BLOCKHEADER;

PVOID ButtonAlloc(size_t cb)
{
    BLOCKHEADER *phdr;

    if (cButtonAllocsBeforeFailure == 0) {
        cButtonAllocsBeforeFailure = -1;
        return NULL;
    }
    if (cButtonAllocsBeforeFailure > 0)
        cButtonAllocsBeforeFailure--;
    if (cb > (size_t)-1 - sizeof(BLOCKHEADER))
        return NULL;
    phdr = (BLOCKHEADER *)malloc(sizeof(BLOCKHEADER) + cb);
    if (!phdr)
        return NULL;
    phdr->cb = cb;
    cButtonBlocksLive++;
    return phdr + 1;
}

void ButtonFree(PVOID pv)
{
    BLOCKHEADER *phdr;

    if (!pv)
        return;
    phdr = (BLOCKHEADER *)pv - 1;
    if (fButtonScribbleFreed)
        memset(pv, 0xDD, phdr->cb);
    cButtonBlocksLive--;
    free(phdr);
}
