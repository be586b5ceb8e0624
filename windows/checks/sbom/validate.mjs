// SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
// SPDX-License-Identifier: MIT
// Validates a CycloneDX 1.6 bill of materials (JSON) with the CycloneDX
// project's own library and its strict schema, which also refuses fields the
// schema does not know. The schema takes package URLs and license expressions
// as plain strings, so each one is parsed here too, and the dependencies must
// name components of the document. A Debian package URL names its release
// (distro=debian-NN), and Debian's patches are named by their source's
// package URL, never by an archive's address.
//
// Usage: node validate.mjs FILE    (exit status 0: valid; 1: not, with why)
import { readFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { Spec, Validation } from '@cyclonedx/cyclonedx-library'

const require = createRequire(import.meta.url)
const { PackageURL } = require('packageurl-js')
const parseSpdx = require('spdx-expression-parse')

const file = process.argv[2]
if (!file || process.argv.length !== 3) {
  console.error('usage: node validate.mjs FILE')
  process.exit(2)
}

const problems = []
const text = readFileSync(file, 'utf8')
const errors = await new Validation.JsonStrictValidator(Spec.Version.v1dot6).validate(text)
if (errors !== null) {
  problems.push('not valid against the strict CycloneDX 1.6 schema: ' + JSON.stringify(errors))
}

let count = 0
const refs = new Set()
function visit (component, where) {
  count++
  if (component['bom-ref'] !== undefined) refs.add(component['bom-ref'])
  const name = `${where}${component.name ?? '?'}`
  if (component.purl !== undefined) {
    try {
      const purl = PackageURL.fromString(component.purl)
      if (purl.type === 'deb' && !/^debian-\d+$/.test(purl.qualifiers?.distro ?? '')) {
        problems.push(`${name}: Debian package URL ${component.purl} names no release (distro=debian-NN)`)
      }
      for (const patch of purl.type === 'deb' ? component.pedigree?.patches ?? [] : []) {
        const url = patch.diff?.url
        if (url !== undefined && !url.startsWith(component.purl + '#')) {
          problems.push(`${name}: patch ${url} is not named by ${component.purl}#<file>`)
        }
      }
    } catch (e) {
      problems.push(`${name}: package URL ${component.purl}: ${e.message}`)
    }
  }
  for (const choice of component.licenses ?? []) {
    if (choice.expression === undefined) continue
    try {
      parseSpdx(choice.expression)
    } catch (e) {
      problems.push(`${name}: license expression "${choice.expression}" is not SPDX: ${e.message}`)
    }
  }
  for (const child of component.components ?? []) visit(child, `${name} > `)
}

let bom = {}
try {
  bom = JSON.parse(text)
} catch (e) {
  problems.push(`not JSON: ${e.message}`)
}
if (bom.specVersion !== '1.6') problems.push(`specVersion is ${JSON.stringify(bom.specVersion)}, not "1.6"`)
if (bom.metadata?.component) visit(bom.metadata.component, '')
for (const component of bom.components ?? []) visit(component, '')

// Every dependency names components of this document.
for (const dependency of bom.dependencies ?? []) {
  for (const ref of [dependency.ref, ...(dependency.dependsOn ?? [])]) {
    if (!refs.has(ref)) problems.push(`dependencies name ${ref}, which no component here has as its bom-ref`)
  }
}

if (problems.length > 0) {
  for (const p of problems) console.log(`${file}: ${p}`)
  process.exit(1)
}
console.log(`${file}: valid CycloneDX 1.6 (strict schema), ${count} components, package URLs, licenses and dependencies hold`)
