// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT

#ifndef DLLSEARCH_H
#define DLLSEARCH_H

// Lets Windows load DLLs from its System32 folder only, never from the
// executable's folder, where a downloaded DLL may lie beside it. Call it first
// thing in main, before any delay-loaded DLL is needed.
void restrictDllSearchToSystem32();

#endif // DLLSEARCH_H
