// Semaphore names and the lock files that stand for them.
//
// Programs name a semaphore the way they name a file on the old machine:
// "C:\AR\ARUTMU.S01", "SYSTEM.SEM", a data path followed by a module code. Two
// spellings of one name ("c:/ar/arutmu.s01") must be one semaphore, so every
// name is first brought to one normal form; that form is then turned into the
// name of a lock file inside the semaphore directory.
//
// A caller may assume:
//  - NormaliseSemaphoreName is idempotent, and two names that differ only in
//    letter case (ASCII), in '/' versus '\', in a leading drive letter, in
//    repeated separators, "." components or resolvable ".." components, or in
//    leading and trailing blanks, give the same normal form.
//  - LockFileName never yields a name containing '/' or a NUL byte, never "."
//    or "..", never one longer than 255 bytes, and gives different file names
//    for different normal forms (long names are shortened with a 64-bit hash
//    of the whole normal form, so a collision is astronomically unlikely
//    rather than impossible).

#ifndef PLATFORM_SEMAPHORE_SEMAPHORE_NAME_H_
#define PLATFORM_SEMAPHORE_SEMAPHORE_NAME_H_

#include <string>
#include <string_view>

namespace semaphore {

// Suffix of every lock file; release uses it to recognise the service's files.
inline constexpr std::string_view kLockFileSuffix = ".lck";

// The normal form of a semaphore name: ASCII letters upper case, '\' as the
// only separator, no drive letter, no empty or "." components, ".." resolved
// against the component before it where there is one (above the root it is
// dropped; at the start of a relative name it is kept). A name that started
// with a separator keeps one leading '\'. Returns "" when nothing is left
// (an empty or all-blank name, "C:", "\"), which names no semaphore.
std::string NormaliseSemaphoreName(std::string_view name);

// The lock file name (no directory) for a normal form.
// REQUIRES: normalised is a non-empty result of NormaliseSemaphoreName.
std::string LockFileName(std::string_view normalised);

}  // namespace semaphore

#endif  // PLATFORM_SEMAPHORE_SEMAPHORE_NAME_H_
