// The catalogue of the suite's data files (format: catalogue.h).
//
// Date keys ("start.D") turn a record's 2-byte day number into the six
// digits year, month, day the programs build their keys with, so a rebuilt
// index orders and finds records as the programs' own entries do; a
// condition ("34=4") limits a key to the records the programs give it to
// (the check key of the invoice detail: payments only), "167.2!" to the
// records whose bytes there are set (the selection key: selected invoices,
// whose selection date is not 0).
// To add a file: add its line here, with its record length and keys.
#include "platform/keyfile/catalogue.h"

namespace keyfile {

const char kCatalogueTable[] = R"(
# pattern   length value attr  keys
COMP         750    0          2 N 1.2

# Accounts payable
APCOMP       218    0          2 N 1.2
AP??VEND     277  102          6 N 1.6
AP??ADDR      91  103          6 N 1.6
AP??AUTO     295  108          8 N 1.8
AP??INV      237  104         30 N 1.6+32.1+7.23 | 13 Y 32.1+41.D+1.6 | 12 Y 1.6+30.D | 36 Y 167.D+166.1+1.6+7.23+167.2!
AP??DTL       75  106         10 Y 30.4+44.D | 16 Y 1.6+34.1+36.8+60.1 | 21 Y 1.6+44.D+34.1+36.8 | 22 Y 60.1+36.8+35.1+44.D+1.6+34=4
AP??CHKS      75  110         29 Y 1.6+7.23 | 14 Y 36.8+1.6
AP??JOBC      67  112         38 Y 1.29+59.1+60.8 | 20 Y -
AP??TGLT      50    0          6 Y 1.6

# General ledger chart of accounts (account + kind; the kind's place in the
# record is given with the G/L programs)
GL??MST      296    0          8 N 1.6

# Purchase orders
POCOMP       252    0          2 N 1.2
POHEADER     425    0          6 N 1.6 | 6 Y 12.6 | 1 Y 10.1
POLINE       160    0          7 Y 2.6+1.1 | 7 Y 1.1+2.6 | 19 Y 9.19
POSERIAL      58    0         25 Y 45.6+1.19 | 25 N 20.25

# Inventory
IN??MST      296    0         19 N 1.19 | 6 Y 62.6 | 4 Y 1.4
IN??COST     199    0         19 N 1.19
IN??SERL      53    0         19 Y 1.19 | 25 N 20.25
IN??TRAN      46    0          6 Y 1.4+20.2 | 6 Y 20.2+1.4 | 2 Y 20.2
IN??EXD      179    0         19 N 1.19
IN??SUP      200    0         19 N 1.19 | 20 Y 20.20 | 15 Y 5.15

# Accounts receivable and invoicing
ARCOMP       287    0          2 N 1.2
AR??CUST     460    0          6 N 1.6 | 1 Y 131.1 | 10 Y 7.10
AR??SHIP     134    0         12 N 1.12
AR??DIST      38    0          3 N 1.3
SIINV        355    0   12     7 N 1.7 | 7 Y 1.1+12.6
SITINV       355  159   12     7 N 1.7 | 7 Y 1.1+12.6
SIRINV       355    0   12    13 N 1.1+12.6+2.6
SIDET        288    0   12     7 Y 1.7 | 26 Y 12.19+191.1+2.6
SITDET       288  160   12     7 Y 1.7 | 26 Y 12.19+191.1+2.6
SIRDET       288    0   12    13 Y 1.1+283.6+2.6
)";

}  // namespace keyfile
