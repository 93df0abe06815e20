// Module exclusion: entering an accounting module as one of its users, or
// asking for it alone.
//
// Ordinary tasks enter a module shared, so that they know no process that
// needs the module's data to itself (closing a period, creating journal
// entries, posting) is running; such a process asks for the module
// exclusively. Both go through the named semaphores of the semaphore service
// (platform/semaphore), one name per module and company:
//   data path + module code + "UTMU.S" + company code   (C:\CO01\AR\ARUTMU.S01)
//
// What a caller may rely on:
//  - The handle of the claim a program holds for a module travels in the
//    hand-over block, two bytes low byte first at 102 + 2 x module number
//    (GL 104 ... PO 120), and the block is written back each time it changes,
//    so the next program of the chain inherits the claim.
//  - Each operation first gives back the handle it finds at the module's
//    position, then takes a new claim. A program therefore never stands in
//    its own way: a shared user that asks for the module exclusively gives
//    its shared claim back first and is refused only by other users; an
//    exclusive holder that enters again shared gives up its exclusive claim.
//    No operation gives a claim back without taking a new one.
//  - A code outside the module table does nothing: nothing is taken, given
//    back or written, and RequestModuleExclusive's result is 0.
//  - A module in exclusive use by another program (or no semaphore service at
//    all) ends the program: a message box says so, the block goes back with
//    MenuLevel "0" and TaskNumber "00", and MENU.RTM is started.
//  - A run-time error inside these routines (the hand-over block cannot be
//    read or written) is caught here, as the module's own error trap did:
//    StatusWord := the error number, the error state is cleared, and the
//    program switch of the program carrying the module is called
//    (ProgramSwitchAR in the invoicing program, ProgramSwitchJC in the
//    job-cost reports program). When that returns, so does the operation.

#ifndef HTA_SHARED_CCMODSM2_H_
#define HTA_SHARED_CCMODSM2_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace runtime {
struct RunTimeShareBlock;
}

namespace shared {

// The program-selection menu of the program that carries the module, called
// by the module's error trap. It shows the program's menu and chains, or
// returns with InputKeyCode 2.
using ProgramSwitch = std::function<void(runtime::RunTimeShareBlock&)>;

// The error trap of a module that several programs carry (this one, the
// keyed pick lists): runs `body`; a run-time error inside it is handled as
// the module's own trap did (StatusWord := the error number, the error state
// cleared) and `program_switch` is called; when that returns, so does this.
// With no `program_switch` the error goes on to the caller's own trap.
void WithModuleErrorTrap(runtime::RunTimeShareBlock& rt, const ProgramSwitch& program_switch,
                         const std::function<void()>& body);

// The module's display name ("Accounts Receivable") and the hand-over
// position of its handle (108), or "" and 0 for a code outside the table.
void ModuleName(std::string_view code, std::string& name, int& position);

// The name of the module's semaphore: data path (trailing blanks do not
// count) + code + "UTMU.S" + the company code of the hand-over block
// (C:\CO01\AR\ARUTMU.S01). Every kind of claim on a module uses it, so they
// all meet.
std::string ModuleSemaphoreName(const runtime::RunTimeShareBlock& rt, std::string_view path, std::string_view code);

// The refusal of an exclusive request while other users are in the module:
// its text and the press-Enter prompt it is shown with.
std::string OtherUsersText(std::string_view module_name);
std::string_view OtherUsersPrompt();

// Enters the module as one of its users: gives back the handle at the
// module's position, takes the module's semaphore shared and stores the new
// handle there. Returns when the claim is granted.
// Refused (the module is in exclusive use, or no semaphore service): the
// message box "A process is now running in the <module> module ...", then
// MENU.RTM; does not return.
// REQUIRES: rt.session names the session whose block the program read;
// `program_switch` is callable. `path` is the module's data path (trailing
// blanks do not count).
void EnterModuleShared(runtime::RunTimeShareBlock& rt, const ProgramSwitch& program_switch, std::string_view path,
                       std::string_view code);

// Asks for the module exclusively after giving back the handle at its
// position. result := -1 when the module now belongs to the caller alone.
// Otherwise result := 0 and the caller goes on as a shared user of the module
// (its shared handle stored), after the message box "Other users are
// currently running programs which affect <module>'s data files. ..." has
// told the user; the caller decides what to do.
// Refused even shared (another program holds the module exclusively, or no
// semaphore service): the same ending as EnterModuleShared's refusal.
// REQUIRES: as EnterModuleShared.
void RequestModuleExclusive(runtime::RunTimeShareBlock& rt, const ProgramSwitch& program_switch, std::string_view path,
                            std::int16_t& result, std::string_view code);

}  // namespace shared

#endif  // HTA_SHARED_CCMODSM2_H_
