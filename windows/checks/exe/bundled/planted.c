// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT

// Stands in for an executable built with a Qt that still uses one of its
// bundled copies: it links the character tables of Qt's own PCRE2, as a Qt
// configured without -system-pcre would. check-bundled-copies must refuse
// its link map.

extern const unsigned char _pcre2_default_tables_16[];

int main(void)
{
    return _pcre2_default_tables_16[0];
}
