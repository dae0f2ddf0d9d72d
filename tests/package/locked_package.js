// What the package tests may take from the npm registry, as a committed
// package-lock.json pins it. Run by the host's Node.js:
//
//   node locked_package.js entry LOCK KEY   prints "NAME VERSION INTEGRITY" of
//                                           packages[KEY] (node_modules/koffi)
//   node locked_package.js check LOCK KEY TARBALL
//                                           exits 0 when TARBALL's SHA-512 is
//                                           the lock's integrity for KEY
//
// Both first check that the lock was made from the package.json beside it:
// a pin changed by hand in one and not the other is refused.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

function refuse(text) {
    console.error(`locked_package: ${text}`);
    process.exit(1);
}

function lockedEntry(lockFile, key) {
    const lock = JSON.parse(fs.readFileSync(lockFile, 'utf8'));
    const manifest = JSON.parse(fs.readFileSync(path.join(path.dirname(lockFile), 'package.json'), 'utf8'));
    for (const field of ['dependencies', 'optionalDependencies']) {
        const wanted = JSON.stringify(manifest[field] || {});
        if (JSON.stringify(lock.packages[''][field] || {}) !== wanted) {
            refuse(`${lockFile} is not the lock of its package.json (${field})`);
        }
    }
    const entry = lock.packages[key];
    if (!entry || !entry.version || !/^sha512-/.test(entry.integrity || '')) {
        refuse(`${lockFile} pins no version and SHA-512 for ${key}`);
    }
    return { name: key.replace(/^.*node_modules\//, ''), version: entry.version, integrity: entry.integrity };
}

const [command, lockFile, key, tarball] = process.argv.slice(2);
const entry = lockedEntry(lockFile, key);
if (command === 'entry') {
    console.log(`${entry.name} ${entry.version} ${entry.integrity}`);
} else if (command === 'check') {
    const actual = 'sha512-' + crypto.createHash('sha512').update(fs.readFileSync(tarball)).digest('base64');
    if (actual !== entry.integrity) refuse(`${tarball} is not what ${lockFile} pins: ${actual}`);
} else {
    refuse('usage: node locked_package.js entry LOCK KEY | check LOCK KEY TARBALL');
}
