// POINVQRY: the entry of the inventory item query, its file set and the
// department and item-number entries; the query loop of INQUERY.

#include "purchasing/poinvqry.h"

#include "platform/console/cp437.h"
#include "platform/console/keys.h"
#include "purchasing/lookup.h"
#include "runtime/chaining.h"
#include "runtime/field_input.h"
#include "runtime/file_services.h"
#include "runtime/file_table.h"
#include "runtime/screen_script.h"
#include "runtime/screen_window.h"
#include "runtime/numbers.h"
#include "runtime/print_using.h"
#include "runtime/report_output.h"
#include "runtime/share_block.h"
#include "runtime/text.h"
#include "shared/ccsklook.h"
#include "shared/inposdat.h"
#include "shared/suite_conventions.h"

namespace purchasing {

namespace {

namespace key = console::key;

// Takes a field by its position counted from 1 and returns exactly `length` characters, filled
// with blanks where the record is shorter. The test before substr keeps a position past the end
// from throwing; the result is then all blanks. Cut(record, 23, 2) reads offsets 22 and 23.
std::string Cut(std::string_view record, std::size_t position, std::size_t length) {
  std::string s = position - 1 < record.size() ? std::string(record.substr(position - 1, length)) : std::string();
  s.resize(length, ' ');
  return s;
}

// Fits text to a fixed width: longer text loses its end, shorter text gets blanks, so "AB" at 3
// becomes "AB" and one blank. Keys joined from such parts keep each part at its place.
std::string Pad(std::string_view text, std::size_t n) {
  std::string s(text.substr(0, std::min(text.size(), n)));
  s.resize(n, ' ');
  return s;
}

// The screen scripts built here hold row, column and length as two digits each, so 7 has to go in
// as "07".
std::string Two(std::size_t n) { return runtime::ZeroPad(static_cast<std::int16_t>(n), 2); }

// Tells a key that is not there from other failures, so that the opening can word its message; a
// nonzero status outside these three counts as an error of the file.
bool Missing(std::int16_t status) {
  return status == runtime::kNotExact || status == runtime::kEndOfIndex || status == runtime::kKeyChanged;
}

// A failure of the opening: its message once, then the PO menu.
void Fail(POState& po, std::string_view text, std::string_view code = {}) {
  ShowPOMessage(po, text, code);
  po.rt.InputKeyCode = po.rt.KeyCodeTable[37];
  po.rt.StatusWord = -1;
  ProgramSwitchPO(po);
  // Set again after the switch, whatever status that left behind: QueryInventoryItems learns of a
  // failed opening only from a nonzero StatusWord.
  po.rt.StatusWord = -1;
}

// Replaces the whole set of open files by `plan`, whose first entry gets slot 1, the second slot 2
// and so on. Slot numbers of an earlier plan are therefore void after this call. On false, Fail
// has already shown the message and switched to the PO menu, so a caller just returns.
bool OpenList(POState& po, const std::vector<PlannedSlot>& plan) {
  runtime::RunTimeShareBlock& rt = po.rt;
  runtime::CloseFiles(rt);
  shared::ClearFileSlots(rt);
  int slot = 1;
  for (const PlannedSlot& s : plan) rt.Files.slots[static_cast<std::size_t>(slot++)] = {s.name, s.title, s.mode};
  const runtime::OpenResult opened = runtime::OpenNamedFile(rt);
  if (opened.status == 0) return true;
  const std::string& title = rt.Files.slots[static_cast<std::size_t>(opened.failing_slot)].SlotTitle;
  // Slot 2 has its own message code because every plan here with more than one file puts an
  // options file there.
  if (opened.status == 5) {
    Fail(po, "", opened.failing_slot == 2 ? "092" : "090");
  } else {
    Fail(po, title + " not found. ");
  }
  return false;
}

// The record of key `k` under `key_number` of `slot`, when one has it.
std::optional<std::string> FindRecord(runtime::RunTimeShareBlock& rt, int slot, std::int16_t key_number,
                                      std::string_view k) {
  // Slot 0 stands for a file that is not in the plan. The result is then the same as for a missing
  // record, and no file call is made.
  if (slot == 0) return std::nullopt;
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(slot)];
  s.SlotKeyNumber = key_number;
  s.SlotKey = std::string(k);
  // Operation 1 looks the key up and RecordRead then fetches the record it found. A failed lookup
  // and a failed read both give nothing, so a caller that must tell them apart has to look at
  // StatusWord.
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  if (rt.StatusWord != 0) return std::nullopt;
  runtime::RecordRead(rt);
  if (rt.StatusWord != 0) return std::nullopt;
  return s.SlotRecord;
}

// The item's units available, key 1 of the units file walked while it
// holds the item key.
std::vector<shared::SpecificUnit> UnitsOf(runtime::RunTimeShareBlock& rt, int slot, const std::string& item_key) {
  std::vector<shared::SpecificUnit> units;
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(slot)];
  s.SlotKeyNumber = 1;
  s.SlotKey = item_key;
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  // The item key is only the front part of a unit's key, so the lookup may stop on another item's
  // entry; the comparison of that front part ends the walk there. Status 101 is let through along
  // with 0, and the key comparison decides.
  while ((rt.StatusWord == 0 || rt.StatusWord == 101) && s.SlotKey.substr(0, item_key.size()) == item_key) {
    runtime::RecordRead(rt);
    if (rt.StatusWord != 0) break;
    units.push_back(shared::DecodeSpecificUnit(s.SlotRecord));
    // Operation 2 steps to the next entry and must follow the read, or the first unit would be
    // skipped. A failed read ends the walk, and the units gathered so far are returned.
    rt.Files.IsamOpCode = 2;
    runtime::IsamOperation(rt);
  }
  return units;
}

// Draws a view's texts as a display list in the cleared work area.
void Show(runtime::RunTimeShareBlock& rt, const ItemView& view, std::size_t from = 0, std::size_t count = 0) {
  std::string script = "[W00C]<";
  std::vector<std::string> values;
  const std::size_t end = count == 0 ? view.size() : std::min(view.size(), from + count);
  for (std::size_t i = from; i < end; ++i) {
    const ViewText& t = view[i];
    // Text is cut at column 80: from column 70 there is room for 81 - 70 = 11 characters.
    const std::size_t room = static_cast<std::size_t>(81 - t.column);
    values.push_back(t.text.substr(0, room));
    // Each text becomes one field of the script, in the same order as `values`: 20 characters at
    // row 3, column 10 give "A031020". An empty text still gets length 01.
    script += "A" + Two(static_cast<std::size_t>(t.row)) + Two(static_cast<std::size_t>(t.column)) +
              Two(std::max<std::size_t>(values.back().size(), 1));
  }
  script += "!";
  // The pointers are taken only once `values` is complete, since a later push_back could move the
  // strings and leave them dangling.
  std::vector<runtime::FieldRef> refs;
  for (std::string& v : values) refs.push_back(&v);
  if (refs.empty()) {
    runtime::ShowScript(rt, "[W00C]<>");
    return;
  }
  runtime::FieldListInput(rt, script, std::span<const runtime::FieldRef>(refs));
}

std::string EnterPrompt() {
  static constexpr auto kPrompt = console::cp437(" PRESS ◄─┘ TO CONTINUE   ");
  return std::string(kPrompt.view());
}

// The choice line under a view (row 20, and row 21 for the rest of the
// choices): Enter returns 0, one of `letters` returns that letter (typed
// small or capital); a special key returns 0 with InputKeyCode set.
char Choose(runtime::RunTimeShareBlock& rt, std::string_view choices = {}, std::string_view letters = {},
            std::string_view more = {}) {
  // The answer field stands right behind the line. The prompt is 25 characters and "'P' TO PRINT A
  // COPY" 19, so the answer is at column 45; a longer line holds it at column 79 at most.
  const std::string line = EnterPrompt() + std::string(choices);
  runtime::ShowScript(rt, "[W00M2101KL]" + std::string(more) + "<>");
  // A letter outside `letters` asks again with a fresh blank answer. Since Enter and a special key
  // both return 0, a caller that treats them differently must test InputKeyCode right after the
  // call.
  for (;;) {
    std::string answer = " ";
    rt.FieldCursor = 0;
    const std::string column = Two(std::min<std::size_t>(line.size() + 1, 79));
    runtime::FieldListInput(rt, "[W00M2001KL]" + line + "<C{  0*0}20" + column + "01>", {&answer});
    if (rt.InputKeyCode != 0) return 0;
    const char c = answer.empty() ? ' ' : answer[0];
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper == ' ') return 0;
    if (letters.find(upper) != std::string_view::npos) return upper;
  }
}

// Prints `lines` under the printout's start on printer code 1 of the
// terminal (the user may send it elsewhere), a new page when one is full.
void PrintLines(POState& po, const shared::ItemMaster& item, std::string_view title, std::string_view wait,
                const std::vector<std::string>& body) {
  runtime::RunTimeShareBlock& rt = po.rt;
  // Nothing is printed and the caller simply goes on when no report was started.
  if (StartTaskReport(po, 1) != TaskReport::kReportOn) return;
  runtime::ShowScript(rt, "[W00M2001KH]" + std::string(wait) + "<>");
  std::string heading;
  runtime::ReportPageInit(rt, runtime::TrimBlanks(po.CompanyName), heading);
  runtime::SetReportWidth(rt, 80);
  runtime::ReportScreenView(rt);
  std::vector<std::string> lines = PrintoutStart(item);
  lines.insert(lines.end(), body.begin(), body.end());
  // Eight lines of the page are kept back, but at least ten are used for text: a page length of 66
  // gives 58, and a length of 12 gives 10 rather than 4.
  const int room = std::max(runtime::ReportPageLength(rt) - 8, 10);
  int page = 1;
  int line = 0;
  runtime::PrintHeadingLines(rt, 80, title, page, heading, -1);
  for (const std::string& text : lines) {
    // Tested before printing, so the new page starts only when another line is waiting; a text
    // that exactly fills the page leaves no empty page with headings behind it.
    if (line == room) {
      runtime::PageEject(rt);
      runtime::PrintHeadingLines(rt, 80, title, ++page, heading, -1);
      line = 0;
    }
    runtime::ReportPrintLine(rt, text);
    ++line;
    runtime::ReportBreakCheck(rt);
    if (rt.StatusWord != 0) break;
  }
  // A break of the report also comes through here, so the trailer is called for in both cases.
  // Status and key are then cleared, so that the screen which asked for the printout does not find
  // them left over from it.
  runtime::ReportTrailer(rt, 0);
  rt.StatusWord = 0;
  rt.InputKeyCode = 0;
}

void CostingScreen(POState& po, const InventoryQueryFiles& f, const shared::ItemMaster& m) {
  runtime::RunTimeShareBlock& rt = po.rt;
  // Only LIFO, FIFO and average items of a type other than S have a costing screen; the rest get
  // message 039 and the activity view returns.
  if (m.ItemType == 'S' || (m.CostingMethod != shared::costing::kLIFO && m.CostingMethod != shared::costing::kFIFO &&
                            m.CostingMethod != shared::costing::kAverage)) {
    ShowPOMessage(po, "", "039");
    return;
  }
  // The costing key is 3 characters of department, 15 of item number and 1 of costing method, 19
  // in all. A costing record kept under another method is not found and leads to message 040.
  const std::optional<std::string> record =
      FindRecord(rt, f.costing, 1, Pad(m.Department, 3) + Pad(m.ItemNumber, 15) + std::string(1, m.CostingMethod));
  if (!record) {
    ShowPOMessage(po, "", "040");
    return;
  }
  const ItemView view = CostingView(shared::DecodeCostingRecord(*record), m.CostingMethod);
  // After a printout the same view is drawn again; Enter or a special key leaves.
  for (;;) {
    Show(rt, view);
    if (Choose(rt, "'P' TO PRINT A COPY", "P") != 'P') return;
    PrintLines(po, m, "Query Inventory Items Costing Report",
               "PLEASE WAIT -- PRINTING QUERY INVENTORY ITEMS COSTING REPORT #3", ViewLines(view));
  }
}

void SerialScreen(POState& po, const InventoryQueryFiles& f, const shared::ItemMaster& m) {
  runtime::RunTimeShareBlock& rt = po.rt;
  if (m.CostingMethod != shared::costing::kSpecificUnit) {
    ShowPOMessage(po, "", "074");
    return;
  }
  const std::vector<shared::SpecificUnit> units = UnitsOf(rt, f.serial, m.Key1());
  if (units.empty()) {
    ShowPOMessage(po, "", "066");
    return;
  }
  // Fifteen units a page: the headings, then the units' three texts each.
  const ItemView view = SerialView(units);
  // A page is built from `view`, which holds three heading texts and then three texts for each
  // unit. Twenty units make two pages, of 15 and 5. Enter on the last page ends the loop and goes
  // back to the activity view.
  constexpr std::size_t kPerPage = 15;
  for (std::size_t first = 0; first < units.size(); first += kPerPage) {
    ItemView page(view.begin(), view.begin() + 3);
    for (std::size_t i = first; i < std::min(units.size(), first + kPerPage); ++i) {
      for (std::size_t j = 0; j < 3; ++j) {
        // Text j of unit i is at 3 + 3 * i + j, and its row is counted anew on each page. For unit
        // 17 on the page that starts at 15 these are texts 54 to 56, moved to row 3 + 17 - 15 = 5.
        ViewText t = view[3 + 3 * i + j];
        t.row = static_cast<int>(3 + i - first);
        page.push_back(t);
      }
    }
    Show(rt, page);
    const char c = Choose(rt, "'P' TO PRINT A COPY", "P");
    // Has to come before the test of the letter: both Enter and a special key gave 0, and only the
    // special key leaves the remaining pages unseen.
    if (rt.InputKeyCode != 0) return;
    if (c == 'P') {
      // The printout lists all units, not just the page on screen. The heading's four blanks and
      // "Unit Cost" take 13 columns, the same as two blanks and the 11 characters of the number
      // picture.
      std::vector<std::string> body = {Pad("Serial Number", shared::kSerialNumberLength) + "    Unit Cost  Status"};
      for (const shared::SpecificUnit& u : units) {
        body.push_back(Pad(u.SerialNumber, shared::kSerialNumberLength) + "  " +
                       runtime::FormatUsing("#####.####-", {u.UnitCost}) + "  " + std::string(1, u.Status));
      }
      PrintLines(po, m, "Query Inventory Items Unit Tracking Report", "PLEASE WAIT -- PRINTING UNIT TRACKING REPORT",
                 body);
      // The loop's own step adds the 15 back. On the first page the unsigned value wraps below
      // zero and the addition returns it to 0, so the type must stay unsigned.
      first -= kPerPage;  // the same page again
    }
  }
}

void ExtendedScreen(POState& po, const InventoryQueryFiles& f, const shared::ItemMaster& m) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const std::optional<std::string> record = FindRecord(rt, f.extended, 1, m.Key1());
  // Without a record the window still opens, with 160 blanks: four lines of 40, the lengths in the
  // field list below.
  const shared::ExtendedDescription d =
      record ? shared::DecodeExtendedDescription(*record) : shared::ExtendedDescription{m.Key1(), std::string(160, ' ')};
  std::int16_t placed = 0;
  runtime::PopupWindowOpen(rt, "020307351280< Extended Description >", placed);
  std::string l1 = d.Line(1), l2 = d.Line(2), l3 = d.Line(3), l4 = d.Line(4);
  runtime::FieldListInput(rt, "[W02]<A010240A020240A030240A040240!", {&l1, &l2, &l3, &l4});
  Choose(rt);
  runtime::PopupWindowClose(rt, 2);
}

// F2 opens the pick list at the department and item number prompts.
constexpr int kF2 = key::kF1 + 1;

struct Part {
  std::int16_t start, length;
};

// The pick list over the item master from `start_text` by `key_number`,
// each item showing `shown` of the key and `description` of the record;
// the chosen key's `shown` part goes into `chosen`.
void PickFromMaster(POState& po, const InventoryQueryFiles& f, std::string_view spec, const std::string& start_text,
                    Part shown, Part description, std::int16_t key_number, std::string& chosen) {
  runtime::RunTimeShareBlock& rt = po.rt;
  rt.Files.FileSlot = static_cast<std::int16_t>(f.master);
  rt.MenuLines.fill("");
  rt.MenuLines[0] = "{    }" + std::string(spec);
  shared::SkLookupArguments args;
  args.start_text = start_text;
  args.key_part_start = shown.start;
  args.key_part_length = shown.length;
  // The department list passes a description of length 0 and then gets start 1 in place of its 0;
  // the item list passes 29 and 20.
  args.first_description_start = description.length == 0 ? 1 : description.start;
  args.first_description_length = description.length;
  args.page_size = 12;
  args.key_number = key_number;
  args.result_start = shown.start;
  args.result_length = shown.length;
  LookupList(po, args);
  // `chosen` changes only on a result from 1 to 36 with no special key set. Otherwise it keeps
  // what the user had typed, and the prompt shows that again.
  if (args.result >= 1 && args.result <= 36 && rt.InputKeyCode == 0) {
    chosen = rt.Files.slots[static_cast<std::size_t>(f.master)].SlotKey;
  }
}

// The item printout: master data, activity and, when asked for, the
// extended description.
void PrintItem(POState& po, const InventoryQueryFiles& f, const shared::ItemMaster& m) {
  runtime::RunTimeShareBlock& rt = po.rt;
  std::string answer = "N";
  rt.FieldCursor = 0;
  runtime::FieldListInput(rt, "[W00M2101KL]PRINT EXTENDEDED DESCRIPTION?: <C{  0*0}213201>", {&answer});
  // A special key at the question gives up the printout; any answer other than Y or y prints it
  // without the description.
  if (rt.InputKeyCode != 0) return;
  std::vector<std::string> body = ViewLines(MasterView(m));
  const std::vector<std::string> activity = ViewLines(ActivityView(m));
  body.insert(body.end(), activity.begin(), activity.end());
  if (answer == "Y" || answer == "y") {
    body.push_back("");
    body.push_back("--------- Extended Description ---------");
    // The record is looked up only after the heading has been added, so an item without one prints
    // the heading and no lines below it.
    if (const std::optional<std::string> record = FindRecord(rt, f.extended, 1, m.Key1())) {
      const shared::ExtendedDescription d = shared::DecodeExtendedDescription(*record);
      for (int n = 1; n <= 4; ++n) body.push_back(runtime::TrimRight(d.Line(n)));
    }
  }
  PrintLines(po, m, "Query Inventory Items Report", "PLEASE WAIT -- PRINTING QUERY INVENTORY ITEMS REPORT", body);
}

// Asks for the department until one on file is given: true with it in
// `department`, false when the user left.
bool AskDepartment(POState& po, const InventoryQueryFiles& f, const std::string& type, std::string& department) {
  runtime::RunTimeShareBlock& rt = po.rt;
  // F2 and an unknown department both lead back to the prompt, with `department` as it now stands.
  // A picked department is thus still to be confirmed with Enter and goes through the same lookup
  // as a typed one.
  for (;;) {
    rt.FieldCursor = 0;
    runtime::FieldListInput(rt, "[M0126KL]DEPARTMENT :[H]<A{2}003903012>", {&department});
    if (rt.InputKeyCode == kF2) {
      // The departments of the type: key 3 holds one entry per department.
      PickFromMaster(po, f, "01Y000210139066103@@< SELECT DEPARTMENT >", type, {2, 3}, {0, 0}, 3, department);
      continue;
    }
    if (rt.InputKeyCode != 0) return false;
    // Brought to the form of the key before the lookup: blanks trimmed, filled to 3 and in
    // capitals, so "ab" becomes "AB" and one blank. Key 3 puts the item type in front of it.
    department = Pad(runtime::TrimBlanks(department), 3);
    for (char& c : department) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (FindRecord(rt, f.master, 3, type + department)) return true;
    ShowPOMessage(po, "DEPARTMENT '" + runtime::TrimRight(department) + "' IS NOT ON FILE.");
  }
}

// Asks for the item number: the item master record, or nothing when the
// user left or the item is not on file ("004" shown).
std::optional<shared::ItemMaster> AskItem(POState& po, const InventoryQueryFiles& f, const std::string& type,
                                          const std::string& department) {
  runtime::RunTimeShareBlock& rt = po.rt;
  std::string number = std::string(15, ' ');
  for (;;) {
    rt.FieldCursor = 0;
    runtime::FieldListInput(rt, "[M0150KL]ITEM NUMBER :[H]<A{2}006415013>", {&number});
    if (rt.InputKeyCode == kF2) {
      // In key 1 the item type takes position 1 and the department 2 to 4, so the item number is
      // the 15 characters from position 5. The list starts at the type and department already
      // chosen.
      PickFromMaster(po, f, "02Y000210235148001@@< SELECT INVENTORY ITEM >", type + department, {5, 15}, {29, 20}, 1,
                     number);
      continue;
    }
    if (rt.InputKeyCode != 0) return std::nullopt;
    // `type` must not be empty here; ShowInventoryItem lets only "P" or "S" through.
    const std::string k = shared::ItemKey(type[0], department, runtime::TrimBlanks(number));
    if (const std::optional<std::string> record = FindRecord(rt, f.master, 1, k)) {
      return shared::DecodeItemMaster(*record);
    }
    ShowPOMessage(po, "", "004");
    // The prompt is repeated only after F2. A number not on file goes back to the caller, which
    // starts again at the item type.
    return std::nullopt;
  }
}

}  // namespace

// Lists the files of the query in slot order. The first nine always take slots 1 to 9. Their
// numbers in InventoryQueryFiles are not assigned here and keep their starting values, so moving
// one of these entries means changing those as well. The module states, paths and generation codes
// must already be in `po`, since the names are built from them.
std::vector<PlannedSlot> InventoryQuerySlotPlan(const POState& po, InventoryQueryFiles* slots) {
  const std::string& co = po.CompanyCode;
  const std::string& in = po.PathOf(shared::module::kIN);
  const std::string& gen = po.INGeneration;
  const std::string of = co + " Generation " + gen;
  std::vector<PlannedSlot> plan = {
      {std::string(shared::kCompanyFile), "Company File For " + co, 6},
      {shared::DataFileName(in, "", "", "INCOMP.D", co), "Inventory Options File For " + co, 14},
      {shared::DataFileName(in, "IN", gen, "MST.D", co), "Inventory Items File For Company " + of, 6},
      {shared::DataFileName(in, "IN", gen, "EXD.D", co), "Extended Description File For Company " + of, 6},
      {shared::DataFileName(in, "IN", gen, "COST.D", co), "Costing File For Company " + of, 6},
      {shared::DataFileName(in, "IN", gen, "ASM.D", co), "Component File for Company " + of, 6},
      {shared::DataFileName(in, "IN", gen, "SERL.D", co), "Serialized Items File for Company " + of, 6},
      {shared::DataFileName(in, "IN", gen, "TRK.D", co), "Serial Items Tracking File for Company " + of, 6},
      {shared::DataFileName(in, "IN", gen, "TRAN.D", co), "Transaction Register File for Company " + of, 6},
  };
  InventoryQueryFiles f;
  // Gives the slot the next entry will get, so it must be called before the push_back. With A/R
  // but neither A/P nor point of sale, the distribution file gets 10 and the PO options 11; with
  // all three optional files the PO options get 13.
  auto next = [&] { return static_cast<int>(plan.size()) + 1; };
  if (po.StatusOf(shared::module::kAP) == 'Y') {
    f.vendors = next();
    plan.push_back({shared::DataFileName(po.PathOf(shared::module::kAP), "AP", po.APGeneration, "VEND.D", co),
                    "Vendor Master File For Company " + co, 6});
  }
  if (po.StatusOf(shared::module::kAR) == 'Y') {
    f.distribution = next();
    plan.push_back({shared::DataFileName(po.PathOf(shared::module::kAR), "AR", po.ARGeneration, "DIST.D", co),
                    "Accounts Receivable G/L Distribution File.", 6});
  }
  if (po.PointOfSale) {
    f.supplemental = next();
    plan.push_back({shared::DataFileName(in, "IN", gen, "SUP.D", co),
                    "Inventory Supplemental Master File for company " + co, 6});
  }
  f.po_options = next();
  plan.push_back({shared::DataFileName(po.PathOf(shared::module::kPO), "", "", "POCOMP.D", co),
                  "Purchase Order Options File For " + co, 14});
  // A caller that wants only the plan may pass null.
  if (slots != nullptr) *slots = f;
  return plan;
}

void QueryInventoryItems(POState& po) {
  runtime::RunTimeShareBlock& rt = po.rt;
  if (!po.InventoryInterfaced()) {
    ShowPOMessage(po, "", "049");
    rt.InputKeyCode = rt.KeyCodeTable[37];
    ProgramSwitchPO(po);
    return;
  }
  runtime::CloseFiles(rt);
  runtime::SetHelpFiles(rt, "INHELP", "INERROR");
  InventoryQueryFiles files;
  OpenInventoryQueryFiles(po, files);
  // A nonzero status means that Fail has shown its message and switched to the PO menu, so there
  // is no second switch here.
  if (rt.StatusWord != 0) return;
  ShowInventoryItem(po, files);
  runtime::SetHelpFiles(rt, "POHELP", "POERROR");
}

// Works in stages, because each opening needs what the one before it read: the company record
// gives the module states and paths, the options records under those paths give the generation
// codes, and the full plan needs them all. Each stage closes the files of the last. On return
// StatusWord is 0 with `files` filled in, or -1 after a failure.
void OpenInventoryQueryFiles(POState& po, InventoryQueryFiles& files) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const std::string& co = po.CompanyCode;
  std::string record;

  // The company record: module states and paths.
  if (!OpenList(po, {{std::string(shared::kCompanyFile), "Company File For " + co, 6}})) return;
  if (shared::ReadRecordByKey(rt, 1, co, record) != 0) return Fail(po, "Cannot read Company file For " + co);
  const shared::CompanyRecord company(record);
  // Must precede the first StatusOf and PathOf, so that they answer for this company's record and
  // not from earlier values.
  po.ModuleStatus = company.Get(shared::CompanyField::kModuleStatus).substr(0, shared::kModuleCount);
  for (int k = 1; k <= shared::kModuleCount; ++k) po.ModulePaths[static_cast<std::size_t>(k - 1)] = company.ModulePath(k);

  // The inventory options and the terminal's printer assignments.
  const std::string in_options = shared::DataFileName(po.PathOf(shared::module::kIN), "", "", "INCOMP.D", co);
  if (!OpenList(po, {{std::string(shared::kCompanyFile), "Company File For " + co, 6},
                     {in_options, "Inventory Options File For " + co, 14},
                     {std::string(shared::kPrinterAssignmentFile), "Printer Assignment File For Terminal " + po.TerminalId, 6}}))
    return;
  if (shared::ReadRecordByKey(rt, 2, "IN", record) != 0) return Fail(po, "Inventory Options File For " + co + " not found. ");
  // The generation code is at positions 23 and 24 of the options record; the A/P and A/R records
  // are read the same way below.
  po.INGeneration = Cut(record, 23, 2);
  const std::int16_t printer = shared::ReadRecordByKey(rt, 3, shared::PrinterAssignmentKey(po.TerminalId, po.ModulePrefix), record);
  if (Missing(printer)) {
    // Shown once: the PO menu follows, so the task is not dispatched again
    // without a new choice.
    return Fail(po, "Purchase Orders Printer Assignments Record For Terminal " + po.TerminalId + " not found.");
  }
  if (printer != 0) return Fail(po, "Error opening the printer file.");
  po.PrinterAssignments = shared::PrinterAssignmentsOf(record);

  // The A/P and A/R generation codes.
  if (po.StatusOf(shared::module::kAP) == 'Y') {
    if (!OpenList(po, {{std::string(shared::kCompanyFile), "Company File For " + co, 6},
                       {shared::DataFileName(po.PathOf(shared::module::kAP), "", "", "APCOMP.D", co),
                        "Accounts Payable Options File For " + co, 14}}))
      return;
    if (const std::int16_t s = shared::ReadRecordByKey(rt, 2, "AP", record); s != 0) {
      return Fail(po, Missing(s) ? "Cannot read Accounts Payable Options file for " + co
                                 : rt.Files.slots[2].SlotTitle + " in use by another program.");
    }
    po.APGeneration = Cut(record, 23, 2);
  }
  if (po.StatusOf(shared::module::kAR) == 'Y') {
    if (!OpenList(po, {{std::string(shared::kCompanyFile), "Company File For " + co, 6},
                       {shared::DataFileName(po.PathOf(shared::module::kAR), "", "", "ARCOMP.D", co),
                        "Accounts Receivable Options File For " + co, 14}}))
      return;
    if (const std::int16_t s = shared::ReadRecordByKey(rt, 2, "AR", record); s != 0) {
      return Fail(po, Missing(s) ? "Accounts Receivable Options Record Not Found."
                                 : "Error Encountered While Seeking A/R Options Record.");
    }
    po.ARGeneration = Cut(record, 23, 2);
  }

  // The plan replaces the options files opened so far and fills `files` with the slots that the
  // lookups will use.
  if (!OpenList(po, InventoryQuerySlotPlan(po, &files))) return;
  rt.StatusWord = 0;
}

void ShowInventoryItem(POState& po, const InventoryQueryFiles& f) {
  runtime::RunTimeShareBlock& rt = po.rt;
  // Each turn is one item, and the way out is at the item type alone: a special key at the
  // department, the item number or the first views comes back here.
  for (;;) {
    std::string type = "P";
    for (;;) {
      rt.FieldCursor = 0;
      runtime::FieldListInput(rt, "[CM0101LK]ITEM TYPE [H](P/S):  [L]<C{  0*0}001801011>", {&type});
      if (rt.LastKey == key::kF10 || rt.LastKey == key::kShiftF10 || rt.InputKeyCode != 0) {
        // F10 may arrive in LastKey only; it is copied so that ProgramSwitchPO finds a key code to
        // go by.
        if (rt.InputKeyCode == 0) rt.InputKeyCode = static_cast<std::int16_t>(rt.LastKey);
        ProgramSwitchPO(po);
        return;
      }
      if (!type.empty() && type[0] >= 'a' && type[0] <= 'z') type[0] = static_cast<char>(type[0] - 'a' + 'A');
      if (type == "P" || type == "S") break;
    }
    std::string department = "   ";
    if (!AskDepartment(po, f, type, department)) continue;
    const std::optional<shared::ItemMaster> item = AskItem(po, f, type, department);
    if (!item) continue;
    Show(rt, MasterView(*item));
    Choose(rt);
    if (rt.InputKeyCode != 0) continue;
    // The point-of-sale block: only with the option installed and a
    // supplement on file; without the option the supplement is not open.
    if (po.PointOfSale && f.supplemental != 0) {
      if (std::optional<std::string> sup = FindRecord(rt, f.supplemental, 1, item->Key1())) {
        std::int16_t changed = 0;
        shared::PointOfSaleItemData(rt, f.supplemental, shared::EncodeItemMaster(*item), *sup, 0, 0, 3, changed);
        // The supplement is a stop of its own between the master data and the activity view: Enter
        // goes on, a special key returns to the item type.
        Choose(rt);
        if (rt.InputKeyCode != 0) continue;
      }
    }
    // Costing, description, units and printout all return to this view, which is drawn again.
    // Enter, a blank or a special key gives 0 and leads to the next item.
    for (;;) {
      Show(rt, ActivityView(*item));
      const char c = Choose(rt, "'C' TO VIEW COSTING DATA ", "CEUP",
                            "'E' TO VIEW EXTENDED DESCRIPTION  'U' TO VIEW SERIAL NUMBER DATA  'P' TO PRINT A COPY");
      if (c == 0) break;
      if (c == 'P') PrintItem(po, f, *item);
      if (c == 'C') CostingScreen(po, f, *item);
      if (c == 'E') ExtendedScreen(po, f, *item);
      if (c == 'U') SerialScreen(po, f, *item);
    }
  }
}

}  // namespace purchasing
