/* The current colour as clipboard text, and back: "#RRGGBB" out; in, the forms colour users copy
   from stylesheets, editors and other colour tools. Parsing walks the text once and takes at most
   three digits per number, so no text, however long, costs more than one pass or overflows. */
#include <stdio.h>

#include "hsapp.h"

void FormatColorText(ULONG rgb, CHAR achBuf[CCHCOLORTEXT])
{
    snprintf(achBuf, CCHCOLORTEXT, "#%02X%02X%02X", (unsigned)((rgb >> 16) & 0xFF),
             (unsigned)((rgb >> 8) & 0xFF), (unsigned)(rgb & 0xFF));
}

static BOOL IsBlank(CHAR ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f' || ch == '\v';
}

static LONG HexDigit(CHAR ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

static PCSZ SkipBlanks(PCSZ p, PCSZ pEnd)
{
    while (p < pEnd && IsBlank(*p))
        p++;
    return p;
}

/* A number 0 to 255 of one to three digits at *pp; moves *pp past it. */
static BOOL TakeNumber(PCSZ* pp, PCSZ pEnd, PULONG pul)
{
    PCSZ p = *pp;
    ULONG ul = 0;
    int cDigits = 0;

    while (p < pEnd && *p >= '0' && *p <= '9') {
        if (++cDigits > 3)
            return FALSE;
        ul = ul * 10 + (ULONG)(*p - '0');
        p++;
    }
    if (cDigits == 0 || ul > 255)
        return FALSE;
    *pp = p;
    *pul = ul;
    return TRUE;
}

/* "#RGB" or "#RRGGBB", the whole of [p, pEnd). */
static BOOL ParseHex(PCSZ p, PCSZ pEnd, PULONG prgb)
{
    LONG cch = (LONG)(pEnd - p);
    ULONG rgb = 0;
    LONG i;

    if (cch != 3 && cch != 6)
        return FALSE;
    for (i = 0; i < cch; i++) {
        LONG d = HexDigit(p[i]);

        if (d < 0)
            return FALSE;
        rgb = cch == 3 ? (rgb << 8) | (ULONG)(d * 0x11) : (rgb << 4) | (ULONG)d;
    }
    *prgb = rgb;
    return TRUE;
}

/* Three numbers with separators: in rgb(), a comma each, blanks allowed around; bare, blanks or
   a comma (with blanks around it) each. Ends where the third number ends. */
static BOOL ParseTriple(PCSZ* pp, PCSZ pEnd, BOOL fCommas, PULONG prgb)
{
    PCSZ p = *pp;
    ULONG aul[3];
    int i;

    for (i = 0; i < 3; i++) {
        if (i > 0) {
            PCSZ pStart = p;
            BOOL fComma;

            p = SkipBlanks(p, pEnd);
            fComma = p < pEnd && *p == ',';
            if (fComma)
                p = SkipBlanks(p + 1, pEnd);
            if (fCommas ? !fComma : (!fComma && p == pStart))
                return FALSE;
        }
        if (!TakeNumber(&p, pEnd, &aul[i]))
            return FALSE;
    }
    *pp = p;
    *prgb = (aul[0] << 16) | (aul[1] << 8) | aul[2];
    return TRUE;
}

BOOL ParseColorText(PCSZ psz, PULONG prgb)
{
    PCSZ p, pEnd;
    ULONG rgb;

    if (!psz)
        return FALSE;
    p = psz;
    pEnd = psz;
    while (*pEnd)
        pEnd++;
    p = SkipBlanks(p, pEnd);
    while (pEnd > p && IsBlank(pEnd[-1]))
        pEnd--;
    if (p == pEnd)
        return FALSE;

    if (*p == '#') {
        if (!ParseHex(p + 1, pEnd, &rgb))
            return FALSE;
    } else if (pEnd - p >= 4 && (p[0] == 'r' || p[0] == 'R') && (p[1] == 'g' || p[1] == 'G') &&
               (p[2] == 'b' || p[2] == 'B') && p[3] == '(') {
        p = SkipBlanks(p + 4, pEnd);
        if (!ParseTriple(&p, pEnd, TRUE, &rgb))
            return FALSE;
        p = SkipBlanks(p, pEnd);
        if (p == pEnd || *p != ')' || p + 1 != pEnd)
            return FALSE;
    } else {
        if (!ParseTriple(&p, pEnd, FALSE, &rgb) || p != pEnd)
            return FALSE;
    }
    *prgb = rgb;
    return TRUE;
}
