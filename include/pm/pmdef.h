// Basic types, records and parameter-packing helpers of the Presentation Manager programming
// interface. Handles are 32-bit values; MPARAM and MRESULT are pointer-sized, and the 16-bit
// halves that the helpers below pack and unpack live in their low 32 bits, laid out as PM lays
// them out (first SHORT in the low half).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- scalar types ---------------------------------------------------------------------------

typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint8_t BYTE;
typedef uint8_t UCHAR;
typedef char CHAR;
// A full 32-bit word, not C++ bool: any nonzero value counts as true, so test against FALSE rather
// than compare with TRUE.
typedef ULONG BOOL;
typedef LONG FIXED;   // 16.16 fixed point
typedef LONG COLOR;
typedef ULONG ERRORID;

typedef void* PVOID;
typedef char* PSZ;
typedef const char* PCSZ;
typedef char* PCH;
typedef LONG* PLONG;
typedef ULONG* PULONG;
typedef SHORT* PSHORT;
typedef USHORT* PUSHORT;
typedef BYTE* PBYTE;
typedef BOOL* PBOOL;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define APIENTRY
#define EXPENTRY

// ---- handles --------------------------------------------------------------------------------

typedef ULONG LHANDLE;
// All handle types are the same integer type, so the compiler does not notice one kind passed for
// another and overloads cannot tell them apart.
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HWND;
typedef LHANDLE HPS;
typedef LHANDLE HPOINTER;
typedef LHANDLE HMODULE;
typedef LHANDLE HDC;
typedef HAB* PHAB;
typedef HWND* PHWND;

#define NULLHANDLE ((LHANDLE)0)

// ---- message parameters -----------------------------------------------------------------------

typedef void* MPARAM;
typedef void* MRESULT;
typedef MPARAM* PMPARAM;

typedef MRESULT(EXPENTRY* PFNWP)(HWND, ULONG, MPARAM, MPARAM);

#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
// Goes through uintptr_t so that the 32-bit handle is widened with zeros before it becomes a
// pointer.
#define MPFROMHWND(hwnd) ((MPARAM)(uintptr_t)(ULONG)(hwnd))
#define MPFROMCHAR(ch) ((MPARAM)(uintptr_t)(USHORT)(ch))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
// Each half is cut to 16 unsigned bits first; otherwise a negative s1 would spread its sign over
// s2. For (-2, 5) the result is 0x0005FFFE.
#define MPFROM2SHORT(s1, s2) \
    ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s2) << 16) | (ULONG)(USHORT)(s1)))
// The short takes bits 0 to 15, uch1 bits 16 to 23 and uch2 bits 24 to 31: (0x1234, 0x56, 0x78)
// packs to 0x78561234. CHAR3FROMMP and CHAR4FROMMP read the two bytes back.
#define MPFROMSH2CH(s, uch1, uch2) \
    ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s)) | ((ULONG)(UCHAR)(uch1) << 16) | ((ULONG)(UCHAR)(uch2) << 24)))
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))

#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define HWNDFROMMP(mp) ((HWND)(ULONG)(uintptr_t)(mp))
#define CHAR1FROMMP(mp) ((UCHAR)(uintptr_t)(mp))
#define CHAR2FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 8))
#define CHAR3FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 16))
#define CHAR4FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 24))
// The result is unsigned: a packed -2 comes back as 65534 until the caller casts it to SHORT, as
// signed coordinates need.
#define SHORT1FROMMP(mp) ((USHORT)(uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)((uintptr_t)(mp) >> 16))
// Keeps only the low 32 bits, so a 64-bit pointer must be read with PVOIDFROMMP instead.
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))

#define MRFROMP(p) ((MRESULT)(p))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) \
    ((MRESULT)(uintptr_t)(((ULONG)(USHORT)(s2) << 16) | (ULONG)(USHORT)(s1)))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr) ((PVOID)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)((uintptr_t)(mr) >> 16))
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))

// The fraction is added upward from the whole part, even below zero: MAKEFIXED(-2, 0x8000) is
// -1.5. FIXEDINT of that gives -2, rounding down and not towards zero.
#define MAKEFIXED(intpart, fractpart) ((FIXED)(((LONG)(intpart) << 16) + (USHORT)(fractpart)))
#define FIXEDINT(fx) ((SHORT)((fx) >> 16))
#define FIXEDFRAC(fx) ((USHORT)((fx) & 0xFFFF))

#define MAKEULONG(l, h) ((ULONG)(((USHORT)(l)) | ((ULONG)((USHORT)(h))) << 16))
#define MAKELONG(l, h) ((LONG)MAKEULONG(l, h))
#define MAKEUSHORT(l, h) ((USHORT)(((UCHAR)(l)) | ((USHORT)((UCHAR)(h))) << 8))
#define LOUCHAR(w) ((UCHAR)(w))
#define HIUCHAR(w) ((UCHAR)((USHORT)(w) >> 8))
#define LOUSHORT(l) ((USHORT)(ULONG)(l))
#define HIUSHORT(l) ((USHORT)((ULONG)(l) >> 16))

// ---- geometry -------------------------------------------------------------------------------

typedef struct _POINTL {
    LONG x;
    LONG y;
} POINTL, *PPOINTL;

typedef struct _POINTS {
    SHORT x;
    SHORT y;
} POINTS, *PPOINTS;

// Right and top are excluded.
typedef struct _RECTL {
    // With the right and top edges excluded, width is xRight - xLeft: edges 0 and 10 cover columns
    // 0 to 9.
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
} RECTL, *PRECTL;

typedef struct _SIZEL {
    LONG cx;
    LONG cy;
} SIZEL, *PSIZEL;

// An RGB colour word: 0x00RRGGBB.
typedef struct _RGB {
    BYTE bBlue;
    BYTE bGreen;
    BYTE bRed;
} RGB, *PRGB;

// The fourth byte makes the record as large as a colour word; in little-endian memory fcOptions
// falls on its top byte.
typedef struct _RGB2 {
    BYTE bBlue;
    BYTE bGreen;
    BYTE bRed;
    BYTE fcOptions;
} RGB2, *PRGB2;
