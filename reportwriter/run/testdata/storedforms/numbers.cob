      * Writes one fixed record per test value, each field of the
      * record holding that value in one stored number form. The
      * values are the ones the report writer's extraction tests
      * expect: a field keeps the low digits of a wider value.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. NUMBERS.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT OUT-FILE ASSIGN TO OUT-NAME
               ORGANIZATION IS SEQUENTIAL.
       DATA DIVISION.
       FILE SECTION.
       FD  OUT-FILE.
       01  OUT-REC.
           05  PK5    PIC S9(5)  COMP-3.
           05  PK6    PIC S9(6)  COMP-3.
           05  PU5    PIC 9(5)   COMP-3.
           05  ZN3    PIC S9(3)  SIGN TRAILING.
           05  ZN7    PIC S9(7)  SIGN TRAILING.
           05  BE5    PIC S9(5)  BINARY.
           05  BE7    PIC S9(7)  BINARY.
           05  BE18   PIC S9(18) BINARY.
           05  BU5    PIC 9(5)   BINARY.
           05  BU8    PIC 9(8)   BINARY.
           05  BU13   PIC 9(13)  BINARY.
           05  LE7    PIC S9(7)  COMP-5.
           05  LE18   PIC S9(18) COMP-5.
       WORKING-STORAGE SECTION.
       01  OUT-NAME   PIC X(40).
       01  I          PIC 99.
       01  V          PIC S9(18).
       01  VALUES-TABLE.
           05  FILLER PIC S9(18) SIGN LEADING SEPARATE VALUE 0.
           05  FILLER PIC S9(18) SIGN LEADING SEPARATE VALUE 1.
           05  FILLER PIC S9(18) SIGN LEADING SEPARATE VALUE -1.
           05  FILLER PIC S9(18) SIGN LEADING SEPARATE VALUE 120.
           05  FILLER PIC S9(18) SIGN LEADING SEPARATE VALUE -120.
           05  FILLER PIC S9(18) SIGN LEADING SEPARATE VALUE 12345.
           05  FILLER PIC S9(18) SIGN LEADING SEPARATE VALUE -12345.
           05  FILLER PIC S9(18) SIGN LEADING SEPARATE VALUE 9999999.
           05  FILLER PIC S9(18) SIGN LEADING SEPARATE
               VALUE -9999999.
           05  FILLER PIC S9(18) SIGN LEADING SEPARATE
               VALUE 123456789012345678.
           05  FILLER PIC S9(18) SIGN LEADING SEPARATE
               VALUE -123456789012345678.
       01  VALUES-LIST REDEFINES VALUES-TABLE.
           05  LISTED PIC S9(18) SIGN LEADING SEPARATE OCCURS 11.
       PROCEDURE DIVISION.
           ACCEPT OUT-NAME FROM COMMAND-LINE.
           OPEN OUTPUT OUT-FILE.
           PERFORM VARYING I FROM 1 BY 1 UNTIL I > 11
               MOVE LISTED (I) TO V
               MOVE V TO PK5 PK6 PU5 ZN3 ZN7 BE5 BE7 BE18
               MOVE V TO BU5 BU8 BU13 LE7 LE18
               WRITE OUT-REC
           END-PERFORM.
           CLOSE OUT-FILE.
           STOP RUN.
