// The catalogue of the suite's data files (format: catalogue.h).
//
// Date keys ("start.D") turn a record's 2-byte day number into the six
// digits year, month, day the programs build their keys with, so a rebuilt
// index orders and finds records as the programs' own entries do; a
// condition ("34=4") limits a key to the records the programs give it to
// (the check key of the invoice detail: payments only), "167.2!" to the
// records whose bytes there are set (the selection key: selected invoices,
// whose selection date is not 0), "12.6~" to the records whose bytes there
// are not all blanks (an order header's vendor, filled in by its first
// save), "191.2=SA,SS" to the records holding one
// of the listed values there, and "first" to one entry per key value.
// Names are whole data-file names: "?" stands for one letter or digit of a
// generation code, period or company, so a work file ("IN$$TRAN.D01") or a
// system file ("COMP.D@@") never takes the definition of a company file.
// To add a file: add its line here, with its record length and keys.
#include "platform/keyfile/catalogue.h"

namespace keyfile {

const char kCatalogueTable[] = R"(
# name        length value attr  keys
# System-wide files: "@@" in place of the company.
COMP.D@@       750    0          2 N 1.2
MODPTR.D@@      24    0          4 N 1.4
SYSCOMP.D@@    400    0          2 N 1.2

# Accounts payable
APCOMP.D??     218    0          2 N 1.2
AP??VEND.D??   277  102          6 N 1.6
AP??ADDR.D??    91  103          6 N 1.6
AP??AUTO.D??   295  108          8 N 1.8
AP??INV.D??    237  104         30 N 1.6+32.1+7.23 | 13 Y 32.1+41.D+1.6 | 12 Y 1.6+30.D | 36 Y 167.D+166.1+1.6+7.23+167.2!
AP??DTL.D??     75  106         10 Y 30.4+44.D | 16 Y 1.6+34.1+36.8+60.1 | 21 Y 1.6+44.D+34.1+36.8 | 22 Y 60.1+36.8+35.1+44.D+1.6+34=4
AP??CHKS.D??    75  110         29 Y 1.6+7.23 | 14 Y 36.8+1.6
AP??JOBC.D??    67  112         38 Y 1.29+59.1+60.8 | 20 Y -
# The G/L transfers: the generation's transfer file, the consolidation work
# file, the period's export file (AP + period + X) and its staging copy.
AP??TGLT.D??    50  114          6 Y 1.6
APWORK.D??      50  122          6 Y 1.6
AP??X.D??       50  124          6 Y 1.6
AP??XS.D??      50  124          6 Y 1.6

# General ledger: the options record and the chart of accounts (key:
# account 1-6 and its kind, which the chart keeps at 32-33).
GLCOMP.D??     128    0          2 N 1.2
GL??MST.D??    296    0          8 N 1.6+32.2

# Purchase orders
POCOMP.D??     252    0          2 N 1.2
POHEADER.D??   425    0          6 N 1.6 | 6 Y 12.6+12.6~ | 1 Y 10.1+12.6~
POLINE.D??     160    0          7 Y 2.6+1.1 | 7 Y 1.1+2.6 | 19 Y 9.19
POSERIAL.D??    58    0         25 Y 45.6+1.19 | 25 N 20.25

# Inventory
# The options record (key "IN") and the specific units sold, which the
# purchase-order programs search by serial number (key 2). Key 3 of the item
# master (type + department) and of the transaction register (the
# generation) is held once per value: the programs add it for the first
# item of a department and the first transaction of a generation only.
INCOMP.D??     128    0          2 N 1.2
IN??TRK.D??     64    0         19 Y 1.19 | 25 Y 20.25
IN??MST.D??    296    0         19 N 1.19 | 6 Y 62.6 | 4 Y 1.4+first
IN??COST.D??   199    0         19 N 1.19
IN??SERL.D??    53    0         19 Y 1.19 | 25 N 20.25
IN??TRAN.D??    46    0          6 Y 1.4+20.2 | 6 Y 20.2+1.4 | 2 Y 20.2+first
IN??EXD.D??    179    0         19 N 1.19
IN??SUP.D??    200    0         19 N 1.19 | 20 Y 20.20 | 15 Y 5.15
# The component file of the inventory assemblies: one record per component
# of an assembly item, key 1 = assembly item key + component item key.
IN??ASM.D??     64    0         38 N 1.38

# Accounts receivable and invoicing
ARCOMP.D??     287    0          2 N 1.2
AR??CUST.D??   460    0          6 N 1.6 | 1 Y 131.1 | 10 Y 7.10
AR??SHIP.D??   134    0         12 N 1.12
AR??DIST.D??    38    0          3 N 1.3
SIINV.D??      355    0   12     7 N 1.7 | 7 Y 1.1+12.6
SITINV.D??     355  159   12     7 N 1.7 | 7 Y 1.1+12.6
SIRINV.D??     355    0   12    13 N 1.1+12.6+2.6
SIDET.D??      288    0   12     7 Y 1.7 | 26 Y 12.19+191.1+2.6+10.2=SA,SS,RE,RS,SN,RN
SITDET.D??     288  160   12     7 Y 1.7 | 26 Y 12.19+191.1+2.6
SIRDET.D??     288    0   12    13 Y 1.1+283.6+2.6
# The sales-tax codes, the A/R transactions (key 2: the generation number
# at 15-18, then customer, invoice and the rest of key 1) and the
# supplemental customer file of point of sale. Key 2 of the invoice detail
# is held for sale and return lines only, as invoice entry adds it.
AR??TAX.D??    243    0          3 N 1.3
AR??TRAN.D??    56  156   12    18 Y 1.18 | 18 Y 15.4+1.14
AR??SUP.D??    140    0          6 N 1.6

# Fixed assets: the options record (key "FA"; positions 1-79 hold every
# field the programs read) and the asset file: key 1 asset + class, key 2
# class + asset, key 3 location + asset, key 4 the schedules' temporary
# second-pass key (terminal id + a code letter + the asset's key 2), not
# made of record bytes. The tax file FATAX.D is a plain file of 192-byte records and the
# class file FACLS.D a text file (doc/keyfile.md).
FACOMP.D??      79    0          2 N 1.2
FAASSET.D??    300    0         12 N 1.12 | 12 N 7.6+1.6 | 14 Y 53.8+1.6 | 15 Y -
# Payroll: the options record (key "PR"); the employee file, three records
# per employee (key 1 = ID + record digit; key 2 on the master records "0"
# only: ID, 175-176, the W-2 mark 194 and 195-196, the first characters of
# tax slots 2-4 and 153); the transaction file (key 1 = ID + one character;
# its pays hold the tax liability per pay date, doc/keyfile.md).
# The tax file PRTAX.D?? is a relative file of 192-character records by
# number, with no index.
PRCOMP.D??     400    0          2 N 1.2
PR??EMP.D??    368    0          7 N 1.7 | 15 N 1.6+175.2+194.3+210.1+224.1+238.1+153.1+7=0
PRTRN.D??      128    0          7 Y 1.7

# Job cost: the masters the A/P side opens when job cost is interfaced (no
# generation code): jobs by job number, phases by phase code, cost codes by
# cost code.
JCJOBMAS.D??   179    0          6 N 1.6
JCPHAMAS.D??    49    0          2 N 1.2
JCCOSMAS.D??    52    0          6 N 1.6
# Job cost, the files of the job-cost reports: job totals by job + phase +
# cost code (key 2 phase first, key 3 cost code first), customers,
# employees, equipment, change orders and their details, time card totals
# (card date as YYMMDD + employee) and details (key 2, date + equipment,
# only on the cards that name equipment), the options record (key "JC").
JCJOBTOT.D??    50    0         14 N 1.14 | 14 N 7.2+9.6+1.6 | 14 N 9.6+7.2+1.6
JCCUSMAS.D??    41    0          6 N 1.6
JCEMPMAS.D??    53    0          6 N 1.6
JCEQUMAS.D??    57    0          4 N 1.4
JCCHGMAS.D??    62    0         12 N 1.12
JCCHGDET.D??    40    0         20 N 1.20
JCTIMTOT.D??    25    0         12 N 1.D+3.6
JCTIMDET.D??    69    0         12 Y 1.D+3.6 | 10 Y 1.D+15.4+15.4~
JCCOMP.D??     255    0          2 N 1.2
# The company file of a single-user installation: one record, key "CO".
COMP.D??       400    0          2 N 1.2
)";

}  // namespace keyfile
