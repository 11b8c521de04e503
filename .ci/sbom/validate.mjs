// Validates each CycloneDX JSON file named on the command line with the CycloneDX library's
// strict validator, against the schema of CycloneDX 1.5, the version the release writes. Prints
// each file's verdict; exits 1 when any is invalid.
//
//   node .ci/sbom/validate.mjs FILE...
import { readFile } from 'node:fs/promises';
import { Validation } from '@cyclonedx/cyclonedx-library';

const kVersion = '1.5';

let failed = false;
for (const file of process.argv.slice(2)) {
  const text = await readFile(file, 'utf8');
  const declared = JSON.parse(text).specVersion;
  if (declared !== kVersion) {
    console.error(`${file}: declares CycloneDX ${declared}, not ${kVersion}`);
    failed = true;
    continue;
  }
  const errors = await new Validation.JsonStrictValidator(kVersion).validate(text);
  if (errors === null) {
    console.log(`${file}: valid CycloneDX ${kVersion}`);
  } else {
    console.error(`${file}: invalid CycloneDX ${kVersion}: ${JSON.stringify(errors, null, 2)}`);
    failed = true;
  }
}
process.exit(failed ? 1 : 0);
