/*
 * Pairs a per-thread locale switch with its undoing; the new locale object lives between the two
 * calls.
 */
#include "fitreport/c_locale.h"

locale_t enter_c_locale()
{
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (!c)
        return static_cast<locale_t>(0);
    return uselocale(c);
}

void leave_c_locale(locale_t previous)
{
    if (!previous)
        return;
    // uselocale returns the C locale it replaces, so that is freed only once out of use.
    freelocale(uselocale(previous));
}
