// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT

// Stands in for an executable built with a Qt that still uses one of its
// bundled copies: it links an object of the archive that Qt makes of the
// copy, named as Qt's build names it. check-bundled-copies must refuse its
// link map.

int planted_copy(void);

int main(void)
{
    return planted_copy();
}
