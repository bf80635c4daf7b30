/* Test-only: control over the heap blocks of the GradButton control, so that a test can make an
 * allocation fail, check that nothing leaks, and see a block that is read after its release.
 * The application never includes this header.
 */
#ifndef ALLOCHOOK_H
#define ALLOCHOOK_H

#include <pm/pm.h>

/* -1 (the default): no allocation fails. n >= 0: the next n allocations succeed, the one after
 * them fails, and the hook goes back to -1. */
extern LONG cButtonAllocsBeforeFailure;

/* Blocks allocated by the control and not yet released. */
extern LONG cButtonBlocksLive;

/* TRUE: a released block is filled with 0xDD first. FALSE by default. */
extern BOOL fButtonScribbleFreed;

#endif
