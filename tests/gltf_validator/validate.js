// Runs the Khronos glTF-Validator on each file named on the command line and
// prints its issues; exits with 1 when any file has an error or a warning
// (infos and hints are printed but pass), with 2 when one cannot be read.
//
//   node validate.js FILE...
//
// The validator is looked up in the node_modules folder given by
// GLTF_VALIDATOR_MODULES (npm installs it there from this folder's
// package-lock.json), else next to this script.
'use strict';
const fs = require('fs');
const path = require('path');

const modules = process.env.GLTF_VALIDATOR_MODULES || path.join(__dirname, 'node_modules');
const validator = require(path.join(modules, 'gltf-validator'));

async function check(file) {
  const bytes = new Uint8Array(fs.readFileSync(file));
  const report = await validator.validateBytes(bytes, {
    uri: path.basename(file),
    maxIssues: 0,
    // A file of the tests holds its buffer itself: anything external is an error.
    externalResourceFunction: (uri) => Promise.reject(new Error('external resource ' + uri)),
  });
  const issues = report.issues;
  for (const m of issues.messages) {
    const severity = ['error', 'warning', 'info', 'hint'][m.severity];
    console.log(`${file}: ${severity} ${m.code} at ${m.pointer || m.offset || ''}: ${m.message}`);
  }
  console.log(`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings, ` +
              `${issues.numInfos} infos, ${issues.numHints} hints`);
  return issues.numErrors === 0 && issues.numWarnings === 0;
}

(async () => {
  let clean = true;
  for (const file of process.argv.slice(2)) {
    try {
      clean = (await check(file)) && clean;
    } catch (error) {
      console.log(`${file}: cannot be validated: ${error}`);
      process.exit(2);
    }
  }
  process.exit(clean ? 0 : 1);
})();
