// Validates each provenance statement named on the command line against
// provenance.schema.json (an in-toto Statement v1 with the SLSA Provenance v1 predicate), with
// Ajv's JSON Schema 2020-12 validator in strict mode (but for the anyOf of required fields) and
// its checks of formats. Prints each file's verdict; exits 1 when any is invalid.
//
//   node .ci/sbom/validate_provenance.mjs FILE...
import { readFile } from 'node:fs/promises';
import Ajv2020 from 'ajv/dist/2020.js';
import addFormats from 'ajv-formats';

const schema = JSON.parse(await readFile(new URL('provenance.schema.json', import.meta.url), 'utf8'));
const ajv = new Ajv2020({ strict: true, strictRequired: false, allErrors: true });
addFormats(ajv);
const validate = ajv.compile(schema);

let failed = false;
for (const file of process.argv.slice(2)) {
  if (validate(JSON.parse(await readFile(file, 'utf8')))) {
    console.log(`${file}: a valid in-toto Statement v1 of SLSA Provenance v1`);
  } else {
    console.error(`${file}: invalid: ${JSON.stringify(validate.errors, null, 2)}`);
    failed = true;
  }
}
process.exit(failed ? 1 : 0);
