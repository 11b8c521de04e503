// Validates each file named on the command line, by its name: a bill of materials (*.cdx.json)
// with the CycloneDX library's strict validator, against the schema of CycloneDX 1.5, the version
// the release writes; a provenance statement (*.provenance.json) against provenance.schema.json
// (an in-toto Statement v1 with the SLSA Provenance v1 predicate), with Ajv's JSON Schema 2020-12
// validator in strict mode (but for the anyOf of required fields) and its checks of formats.
// Prints each file's verdict; exits 1 when any is invalid.
//
//   node tests/sbom/validate.mjs FILE...
import { readFile } from 'node:fs/promises';
import { Validation } from '@cyclonedx/cyclonedx-library';
import Ajv2020 from 'ajv/dist/2020.js';
import addFormats from 'ajv-formats';

const kVersion = '1.5';
const schema = JSON.parse(await readFile(new URL('provenance.schema.json', import.meta.url), 'utf8'));
const ajv = new Ajv2020({ strict: true, strictRequired: false, allErrors: true });
addFormats(ajv);
const validateStatement = ajv.compile(schema);

// What is wrong with a file's text, or null.
async function errorsOf(file, text) {
  if (file.endsWith('.provenance.json')) {
    return validateStatement(JSON.parse(text)) ? null : validateStatement.errors;
  }
  const declared = JSON.parse(text).specVersion;
  if (declared !== kVersion) return `it declares CycloneDX ${declared}, not ${kVersion}`;
  return new Validation.JsonStrictValidator(kVersion).validate(text);
}

let failed = false;
for (const file of process.argv.slice(2)) {
  const errors = await errorsOf(file, await readFile(file, 'utf8'));
  if (errors === null) {
    console.log(`${file}: valid`);
  } else {
    console.error(`${file}: invalid: ${JSON.stringify(errors, null, 2)}`);
    failed = true;
  }
}
process.exit(failed ? 1 : 0);
