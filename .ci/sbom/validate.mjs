// Validates each CycloneDX JSON file named on the command line against the schema of the
// specification version it declares, with the CycloneDX library's strict validator. Prints each
// file's verdict; exits 1 when any is invalid.
//
//   node .ci/sbom/validate.mjs FILE...
import { readFile } from 'node:fs/promises';
import { Spec, Validation } from '@cyclonedx/cyclonedx-library';

let failed = false;
for (const file of process.argv.slice(2)) {
  const text = await readFile(file, 'utf8');
  const version = JSON.parse(text).specVersion;
  if (!Spec.SpecVersionDict[version]) {
    console.error(`${file}: specVersion ${version} is not one the library knows`);
    failed = true;
    continue;
  }
  const errors = await new Validation.JsonStrictValidator(version).validate(text);
  if (errors === null) {
    console.log(`${file}: valid CycloneDX ${version}`);
  } else {
    console.error(`${file}: invalid CycloneDX ${version}: ${JSON.stringify(errors, null, 2)}`);
    failed = true;
  }
}
process.exit(failed ? 1 : 0);
