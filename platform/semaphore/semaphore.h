// The semaphore service: named semaphores taken exclusively or shared, given
// back by handle. It stands in for the resident semaphore driver that the
// programs used to reach through an interrupt vector, and offers the same
// three calls with the same results.
//
// How it works, and what a caller may rely on:
//  - A claim is an open descriptor of a lock file in the semaphore directory,
//    holding flock() in exclusive or shared mode. Requests never wait: a name
//    held in a conflicting mode is refused at once.
//  - The handle is the descriptor number, a small positive 16-bit value. It
//    is never 0, never 0x2020 (two blanks, what a fresh hand-over block holds
//    at a handle position) and never -1 (kNoHandle). Programs keep it in the
//    hand-over block as two bytes, low byte first (descriptor 300 is the bytes
//    0x2C 0x01), through the run-time's integer codec.
//  - The descriptor is not closed on exec, so a claim lives on through the
//    chain to the next program of the session, which may give it back by its
//    number. It dies with the session: when the last program of the chain
//    ends or is killed, the kernel drops the lock, so a crashed session never
//    keeps a module closed to everyone else. A child started outside the
//    chain (a spooler, a rebuild run) inherits the descriptors too and would
//    keep the claims while it lives; whoever starts such a child closes the
//    descriptors from 3 up in it before the exec.
//  - Claims are per handle, as they were with the resident driver: every
//    grant is a new handle, and two handles conflict even when one session
//    holds both. A session that holds a name shared and asks for it
//    exclusively is refused by its own shared claim; it must give that handle
//    back first (the module-exclusion routines always do).
//  - Giving back checks that the handle really is a descriptor of one of the
//    service's lock files. Anything else (0, 0x2020, -1, a closed descriptor,
//    the terminal, a data file, a handle already given back) is left alone
//    and reported as kNotHeld.
//  - A semaphore name is normalised before use (see semaphore_name.h), so two
//    spellings of one name are one semaphore.
//
// The statuses follow the driver's: 0 granted, anything else refused; without
// a driver every request gives kNoDriver (2) and every release
// kNoDriverRelease (1). Callers are single-threaded programs; the calls keep
// no state of their own between them.

#ifndef PLATFORM_SEMAPHORE_SEMAPHORE_H_
#define PLATFORM_SEMAPHORE_SEMAPHORE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace semaphore {

// A semaphore handle as the programs store it (a 2-byte integer).
using Handle = std::int16_t;

// The handle of no claim: given back by every refused request, and left in
// the caller's variable by a release, so that no stale number is kept.
inline constexpr Handle kNoHandle = -1;

// Statuses of the three calls.
inline constexpr std::int16_t kGranted = 0;          // request granted, or handle given back
inline constexpr std::int16_t kNoDriverRelease = 1;  // release with the service switched off
inline constexpr std::int16_t kNoDriver = 2;         // request with the service switched off
inline constexpr std::int16_t kBusy = 3;             // name held in a conflicting mode
inline constexpr std::int16_t kNotHeld = 4;          // release of a handle that is no claim
inline constexpr std::int16_t kFailed = 5;           // no semaphore name, or the directory
                                                     // or a descriptor could not be had

// Where the lock files live and whether the service is there at all.
struct Settings {
  // Directory of the lock files. Created when missing.
  std::string directory;
  // Behave as if no driver were resident (for the refusal paths).
  bool absent = false;
  // The directory is the per-user default in a world-writable place: it is
  // used only when it is a real directory (no symbolic link) owned by this
  // user and writable by nobody else.
  bool private_directory = false;
};

// The settings of the environment:
//   HTA_SEM_DIR     directory of the lock files. Every session that must
//                   exclude the others has to use the same directory, so a
//                   multi-user installation sets it to a directory under the
//                   system directory. It must be an absolute path; a
//                   relative one leaves the service unusable (every request
//                   fails with kFailed) rather than let programs in different
//                   current directories miss each other's claims. Unset or
//                   empty: /tmp/hta-sem-<uid>, a private directory of the
//                   user.
//   HTA_SEM_ABSENT  set to anything but "" or "0": no driver.
Settings SettingsFromEnvironment();

// True when the service is there (the old driver-detection call).
bool SemaphoreDriverFind(const Settings& settings);

// Takes the named semaphore exclusively. Granted: status kGranted and handle
// the new claim. Otherwise handle kNoHandle and status kBusy, kNoDriver or
// kFailed.
void SemaphoreExclusive(const Settings& settings, std::string_view name, Handle& handle,
                        std::int16_t& status);

// Takes the named semaphore shared (granted while no other handle holds it
// exclusively). Results as SemaphoreExclusive.
void SemaphoreShared(const Settings& settings, std::string_view name, Handle& handle,
                     std::int16_t& status);

// Gives back the claim of handle. Done: status kGranted and handle kNoHandle.
// Not a claim of the service: status kNotHeld, handle kNoHandle, nothing else
// touched. Service switched off: status kNoDriverRelease, handle unchanged.
// The claim ends for every program holding the descriptor, including
// children that inherited it.
void SemaphoreRelease(const Settings& settings, Handle& handle, std::int16_t& status);

// The same calls with SettingsFromEnvironment(), as the programs make them.
bool SemaphoreDriverFind();
void SemaphoreExclusive(std::string_view name, Handle& handle, std::int16_t& status);
void SemaphoreShared(std::string_view name, Handle& handle, std::int16_t& status);
void SemaphoreRelease(Handle& handle, std::int16_t& status);

}  // namespace semaphore

#endif  // PLATFORM_SEMAPHORE_SEMAPHORE_H_
