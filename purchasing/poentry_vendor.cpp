/*
 * Adds an A/P vendor from within PO entry through a full-screen dialog. The record is written with
 * starting values and held before anything is typed, so the id is taken while the user works;
 * accepting rewrites it in place, and leaving the dialog removes it. VendorFields runs the input,
 * and AddVendorDialog checks the answers and sends the cursor back to a refused field. Cursor,
 * leaving key and status pass through the shared run-time block, where each file access must first
 * make its own slot current. The dialog answers 0 when saved, 27 when left and 1 after an error
 * message.
 */
#include "purchasing/poentry_vendor.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "platform/console/keys.h"
#include "purchasing/po_entry_files.h"
#include "purchasing/poentry_lists.h"
#include "runtime/field_input.h"
#include "runtime/file_table.h"
#include "runtime/record_bytes.h"
#include "runtime/screen_script.h"
#include "runtime/share_block.h"
#include "shared/aplib_glaccount.h"

namespace purchasing {

namespace {

namespace key = console::key;

// Two digits for a field script, 6 as "06"; meant for 0 to 99, since a longer number would shift
// the script.
std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Takes blanks off both ends; text of blanks alone becomes empty, which the checks below use as
// "nothing typed".
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  const std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b);
}

// Also makes the vendor file the current slot, which the run-time calls after it depend on.
runtime::FileSlotEntry& Vendors(runtime::RunTimeShareBlock& rt) {
  rt.Files.FileSlot = po_slot::kVendors;
  return rt.Files.slots[po_slot::kVendors];
}

bool VendorOnFile(runtime::RunTimeShareBlock& rt, const std::string& id) {
  runtime::FileSlotEntry& s = Vendors(rt);
  s.SlotKeyNumber = 1;
  s.SlotKey = id;
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  return rt.StatusWord == 0;
}

// Takes out the key entry and then the record at `at`. StatusWord is 0 afterwards whatever the two
// steps reported, so callers go on with a clear status.
void RemoveVendor(runtime::RunTimeShareBlock& rt, const std::string& id, std::int32_t at) {
  runtime::FileSlotEntry& s = Vendors(rt);
  runtime::KeyEntryRemove(rt, 1, id, at);
  runtime::RecordDeleteAt(rt, s.SlotHandle, at);
  rt.StatusWord = 0;
}

// A new vendor as the dialog starts it: amounts 0, the last check's date
// 0 and the payment date none, neither temporary nor a 1099 vendor, the
// G/L account blank.
std::string NewVendorRecord(const std::string& id) {
  runtime::RecordWriter w(std::string(kVendorLength, ' '));
  w.Text(1, id, 6);
  // Positions count from 1 and the fields join without gaps: a double takes eight bytes, so 147
  // runs up to the text at 155, and an integer two, so 163 runs up to the double at 165. Moving
  // one field means moving its neighbours.
  for (std::size_t at : {131, 139, 147, 165, 175, 183, 191, 199, 252, 260, 269}) w.Double(at, 0);
  w.Text(155, "00000000", 8);
  w.Int(163, 0);
  w.Int(173, -32768);
  w.Char(207, 'N');
  w.Char(268, 'N');
  return w.Done();
}

// Whether `account` (digits) is a postable account of the G/L master in
// `slot` (key: the account's key text and the kind "2 ").
bool GLAccountOnFile(runtime::RunTimeShareBlock& rt, int slot, const std::string& account) {
  // The account must be digits and not empty, because std::stol throws otherwise; VendorAccount
  // sees to that. The G/L slot stays current on return.
  rt.Files.FileSlot = static_cast<std::int16_t>(slot);
  runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(slot)];
  s.SlotKeyNumber = 1;
  s.SlotKey = shared::GLAccountKey(static_cast<std::int32_t>(std::stol(account))) + "2 ";
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  const bool found = rt.StatusWord == 0;
  // A missing account is an answer here, not a failure, so its status must not reach later checks.
  rt.StatusWord = 0;
  return found;
}

// The options record under key "AP", or an empty string when the file has no slot, the key is
// missing or the read fails; callers check the length before taking a character.
std::string APOptions(POState& po) {
  runtime::RunTimeShareBlock& rt = po.rt;
  if (po.APOptionsSlot == 0) return {};
  rt.Files.FileSlot = static_cast<std::int16_t>(po.APOptionsSlot);
  runtime::FileSlotEntry& s = rt.Files.slots[static_cast<std::size_t>(po.APOptionsSlot)];
  s.SlotKeyNumber = 1;
  s.SlotKey = "AP";
  rt.Files.IsamOpCode = 1;
  runtime::IsamOperation(rt);
  if (rt.StatusWord != 0) return {};
  runtime::RecordRead(rt);
  return rt.StatusWord == 0 ? s.SlotRecord : std::string();
}

constexpr std::size_t kVendorFields = 17;
// Field numbers count from 1, as FieldCursor does, so the arrays are indexed with one less.
constexpr int kAccountField = 8;

// Where the dialog's fields break: the 1099 type and box (fields 11 and 12)
// are a stretch of their own, passed over while the vendor is not a 1099
// vendor.
struct Stretch {
  int first, last;
};
constexpr std::array<Stretch, 3> kStretches{{{1, 10}, {11, 12}, {13, 17}}};

// The dialog's fields as one list: rt.FieldCursor in (0: the first field)
// and out, and InputKeyCode, count them as the seventeen of one field list.
// Enter on the last field before the 1099 type goes on past the box, and
// Up or Shift-Tab from the federal id back before the type, when
// `is1099` is not "Y"; the type and box are then blank.
void VendorFields(runtime::RunTimeShareBlock& rt, const std::array<std::string, kVendorFields>& scripts,
                  const std::array<runtime::FieldRef, kVendorFields>& refs, const std::string& is1099,
                  std::string& type, std::string& box) {
  // `is1099` refers to the same string that field 10 fills, so each pass of the loop sees the
  // latest answer.
  int field = std::clamp<int>(rt.FieldCursor, 1, static_cast<int>(kVendorFields));
  bool backwards = false;
  for (;;) {
    const bool skip = is1099 != "Y";
    if (skip) {
      // The two fields are also redrawn, so that values typed before the answer changed leave the
      // screen. Going back from 13 aims at 12 and is sent on to 10; going forward from 10 aims at
      // 11 and is sent on to 13.
      type = box = " ";
      std::array<runtime::FieldRef, 2> shown = {&type, &box};
      runtime::FieldListInput(rt, "[H]<" + scripts[10].substr(0, 7) + scripts[11].substr(0, 7) + "!", shown);
      if (field == 11 || field == 12) field = backwards ? 10 : 13;
    }
    // The clamp and the stretches keep `field` at 17 or less, so this search ends within the
    // array.
    std::size_t s = 0;
    while (field > kStretches[s].last) ++s;
    const Stretch& st = kStretches[s];
    std::string script = "{8 0}[H]<";
    for (int f = st.first; f <= st.last; ++f) script += scripts[static_cast<std::size_t>(f - 1)];
    // Each stretch is its own field list with a cursor from 1: field 15 is cursor 3 of the stretch
    // that starts at 13, and is turned back into 15 after the input.
    rt.FieldCursor = static_cast<std::int16_t>(field - st.first + 1);
    runtime::FieldListInput(rt, script + ">",
                            std::span<const runtime::FieldRef>(refs.data() + st.first - 1,
                                                               static_cast<std::size_t>(st.last - st.first + 1)));
    const int at = st.first + rt.FieldCursor - 1;
    const int code = rt.InputKeyCode;
    // Code 0 means Enter went past the stretch's last field. In the last stretch it falls through
    // and ends the input.
    if (code == 0 && s + 1 < kStretches.size()) {
      field = kStretches[s + 1].first;
      backwards = false;
      continue;
    }
    if ((code == key::kUp || code == key::kShiftTab) && s > 0 && at == st.first) {
      field = kStretches[s - 1].last;
      backwards = true;
      continue;
    }
    rt.FieldCursor = static_cast<std::int16_t>(at);
    return;
  }
}

}  // namespace

// With length 6, "1234" becomes "123400", "123456" stays and "12345" sets `refusal`. Blank or
// non-digit text gives an empty result without a refusal, so the caller treats both as no account.
std::string VendorAccount(std::string_view typed, int length, std::string& refusal) {
  refusal.clear();
  std::string a = Trim(std::string(typed));
  if (a.empty()) return a;
  if (a.find_first_not_of("0123456789") != std::string::npos) return {};
  if (static_cast<int>(a.size()) == length - 2) a += "00";
  if (static_cast<int>(a.size()) != length) {
    refusal = "Invalid General Ledger account length.\rThe valid account length is " + std::to_string(length) + ".";
    return {};
  }
  return a;
}

std::string_view Refused1099(char vendor1099, char type, char box, bool final) {
  if (vendor1099 != 'Y') return {};
  if ((final && type == ' ') || (type != ' ' && std::string_view("ABDGIMOPR").find(type) == std::string_view::npos)) {
    return "025";
  }
  if ((final && box == ' ') || (box != ' ' && std::string_view("1235678").find(box) == std::string_view::npos)) {
    return "026";
  }
  if (type == 'I' && box != ' ' && box != '1') return "026";
  return {};
}

std::int16_t AddVendorDialog(POState& po, std::string_view vendor_id) {
  runtime::RunTimeShareBlock& rt = po.rt;
  const std::string id = runtime::PaddedText(vendor_id, 6);
  const std::string back = "03]Press \x11\xc4\xc4\xd9 to return to Purchase Order screen...<I000001>";
  if (VendorOnFile(rt, id)) {
    ShowPOMessage(po, "This vendor was just added by another user.", "", back);
    return 1;
  }
  runtime::FileSlotEntry& s = Vendors(rt);
  s.SlotKeyNumber = 1;
  s.SlotKey = id;
  s.SlotRecord = NewVendorRecord(id);
  runtime::RecordAdd(rt);
  // Another user can add the same id between the check above and this add; status 125 reports that
  // case and gets the same message.
  if (rt.StatusWord == 125) {
    ShowPOMessage(po, "This vendor was just added by another user.", "", back);
    return 1;
  }
  if (rt.StatusWord != 0) {
    ShowPOMessage(po, "Error Encountered Adding Vendor Record.");
    return 1;
  }
  // Kept because both the removal and the final rewrite need the position, and the slot may have
  // moved on by then.
  const std::int32_t at = s.SlotRecordPos;
  if (!runtime::RecordInUseCheck(rt, po_lock::kVendor)) {
    // The record is not kept when it cannot be held for the dialog.
    RemoveVendor(rt, id, at);
    ShowPOMessage(po, "Vendor record: " + Trim(id) + " is in use by another program. Please try again later.");
    return 1;
  }

  // The first character gives the account length when it is 1 to 6, so '4' means 4; an empty value
  // or another character means 6.
  const int length = po.CompanyValueA.empty() || po.CompanyValueA[0] < '1' || po.CompanyValueA[0] > '6'
                         ? 6
                         : po.CompanyValueA[0] - '0';
  const bool gl = po.StatusOf(shared::module::kGL) == 'Y' && po.GLMasterSlot != 0;
  const std::string ap_options = APOptions(po);
  // Character 27 of the A/P options turns on the check against the G/L master; the length test
  // also covers the empty string of options that could not be read.
  const bool check_gl = gl && ap_options.size() >= 27 && ap_options[26] == 'Y';

  std::string name(25, ' '), a1(25, ' '), a2(25, ' '), a3(25, ' '), postal(10, ' '), phone(14, ' '), contact(25, ' ');
  std::string account(static_cast<std::size_t>(length), ' '), temporary = "N", is1099 = "N", type = " ", box = " ",
      federal(11, ' ');
  double cal_purchases = 0, fis_purchases = 0, cal_payments = 0, fis_payments = 0;
  runtime::ShowScript(rt, "[M0401K][M0501K][M0601K][M0701K][M0801K][M0901K][M1001K][M1101K][M1201K][M1301K][M1401K]"
                          "[M1501K][M1601K][M1701K][M1801K][M1901K][M2001K][M2101K][M2201K]<>");
  runtime::ShowScript(rt, "[M0420H]Add New A/P Vendor[M0405L]Vendor ID............:[M0505L]Vendor Name............:"
                          "[M0605]Address................:[M0905]Postal Code............:[M1005]Telephone..............:"
                          "[M1105]Contact................:[M1205]G/L Account Number.....:[M1305]Temporary Vendor(Y/N)..:"
                          "[M1405]1099 Vendor (Y/N)......:[M1505]1099 Type (ABDGIMOPR)..:[M1605]1099 Box...............:"
                          "[M1705]Federal ID Number......:[M1830]Calendar[M1846]Fiscal[M1905]YTD Purchases"
                          "[M2005]YTD Payments<>");
  std::string shown_id = id;
  runtime::FieldListInput(rt, "[H]<C042806!", {&shown_id});
  // The fields' scripts, one a field; the account offers F2 while the
  // G/L module is installed.
  std::array<std::string, kVendorFields> scripts;
  {
    // Seventeen scripts of exactly ten characters, cut apart below, so a piece of another length
    // would shift all that follow. Characters 6 and 7 are the field's length: an account length of
    // 4 makes "A122904062".
    const std::string all = "A052925057A062925058A072925058A082925058A092910059A102914060A112925061A1229" +
                            Two(length) + "062Y132901063Y142901064C152901065C162901066C172911067Q193013068"
                            "Q194613069Q203013070Q204613071";
    for (std::size_t f = 0; f < kVendorFields; ++f) scripts[f] = all.substr(f * 10, 10);
    if (gl) scripts[kAccountField - 1].insert(1, "{28 0}");
  }
  const std::array<runtime::FieldRef, kVendorFields> refs = {
      &name,    &a1,   &a2,  &a3,      &postal,        &phone,         &contact,      &account,     &temporary,
      &is1099,  &type, &box, &federal, &cal_purchases, &fis_purchases, &cal_payments, &fis_payments};
  rt.FieldCursor = 0;
  for (;;) {
    VendorFields(rt, scripts, refs, is1099, type, box);
    const int left = rt.InputKeyCode;
    // Leaving the chart without a choice blanks the account, even one typed before.
    if (left == key::function_key(2) && rt.FieldCursor == kAccountField) {
      account = PickGLAccount(po, po.GLMasterSlot).value_or(std::string(static_cast<std::size_t>(length), ' '));
      continue;
    }
    // Enter past the last field (0) and F10 go on to the checks; other keys give up the vendor, so
    // the record added at the start must go.
    if (left == key::function_key(8) || (left != 0 && left != key::kF10)) {
      RemoveVendor(rt, id, at);
      return 27;
    }
    // The checks, field by field: a refused field takes the cursor.
    auto refuse = [&](int field, std::string_view text, std::string_view code) {
      ShowPOMessage(po, text, code);
      rt.FieldCursor = static_cast<std::int16_t>(field);
    };
    if (Trim(name).empty()) {
      refuse(1, "", "032");
      continue;
    }
    std::string refusal;
    // An empty `stored` without a refusal means no usable account; the tests below tell the two
    // apart.
    const std::string stored = VendorAccount(account, length, refusal);
    if (!refusal.empty()) {
      account.assign(static_cast<std::size_t>(length), ' ');
      refuse(8, refusal, "");
      continue;
    }
    if (stored.empty() && gl && left != key::kF10) {
      // No account: the chart to pick one from (F10 asks for one instead).
      account = PickGLAccount(po, po.GLMasterSlot).value_or(std::string(static_cast<std::size_t>(length), ' '));
      rt.FieldCursor = kAccountField;
      continue;
    }
    if (stored.empty()) {
      account.assign(static_cast<std::size_t>(length), ' ');
      refuse(8, "", "031");
      continue;
    }
    if (check_gl && !GLAccountOnFile(rt, po.GLMasterSlot, stored)) {
      account.assign(static_cast<std::size_t>(length), ' ');
      refuse(8, "", "030");
      continue;
    }
    // Puts the completed number back, so that an added "00" is both shown and saved.
    account = stored;
    // A vendor cannot be both temporary and a 1099 vendor.
    if (temporary == "Y" && is1099 == "Y") {
      refuse(9, "", "083");
      continue;
    }
    // F10 can leave right after the 1099 answer changed from Y, before VendorFields had another
    // pass to blank the type and box.
    if (is1099 != "Y") type = box = " ";
    if (const std::string_view code = Refused1099(is1099[0], type[0], box[0], true); !code.empty()) {
      refuse(code == "025" ? 11 : 12, "", code);
      continue;
    }
    std::string accept = "Y";
    rt.FieldCursor = 0;
    runtime::FieldListInput(rt, "[M2202L]ACCEPT? (Y/N): [H]<Y{8 0}221701>", {&accept});
    if (rt.InputKeyCode != 0) {
      RemoveVendor(rt, id, at);
      return 27;
    }
    // Anything but Y returns to the first field with the typed values kept; a leaving key at this
    // question gives up the vendor instead.
    if (accept != "Y") {
      rt.FieldCursor = 1;
      continue;
    }
    break;
  }
  // Built from the starting values again, so fields the dialog does not ask for keep them.
  runtime::RecordWriter r(NewVendorRecord(id));
  r.Text(7, name, 25);
  r.Text(32, a1, 25);
  r.Text(57, a2, 25);
  r.Text(82, a3, 25);
  r.Text(107, postal, 10);
  r.Text(117, phone, 14);
  // The screen runs across, calendar then fiscal, but the record keeps each pair together:
  // calendar purchases and payments at 131 and 139, fiscal ones at 252 and 260.
  r.Double(131, cal_purchases);
  r.Double(139, cal_payments);
  r.Char(207, is1099[0]);
  r.Char(208, type[0]);
  r.Char(209, box[0]);
  r.Text(210, federal, 11);
  r.Text(221, contact, 25);
  r.Text(246, account, 6);
  r.Double(252, fis_purchases);
  r.Double(260, fis_payments);
  r.Char(268, temporary == "Y" ? 'Y' : 'N');
  // The G/L lookups made another slot current, so the vendor slot and the saved position are set
  // again; the rewrite then replaces the record added at the start.
  runtime::FileSlotEntry& v = Vendors(rt);
  v.SlotRecordPos = at;
  v.SlotRecord = r.Done();
  runtime::RecordRewrite(rt);
  if (rt.StatusWord != 0) {
    ShowPOMessage(po, "Error Encountered Adding Vendor Record.");
    return 1;
  }
  return 0;
}

}  // namespace purchasing
