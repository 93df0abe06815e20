{ Decodes 6-byte reals with the Pascal run-time's own conversion and writes,
  for each, its 6 bytes followed by the 8-byte IEEE double the run-time made
  of them. The patterns are laid out as the published format gives them:
  exponent byte first (bias 129), then the mantissa from its low byte, the
  sign in bit 7 of the last byte. }
program Real48Values;
const
  Count = 9;
  Patterns: array[1..Count, 0..5] of Byte = (
    ($81, $00, $00, $00, $00, $00),   { 1.0 }
    ($81, $00, $00, $00, $00, $80),   { -1.0 }
    ($84, $00, $00, $00, $00, $20),   { 10.0 }
    ($80, $00, $00, $00, $00, $00),   { 0.5 }
    ($8B, $00, $00, $00, $50, $1A),   { 1234.5 }
    ($7E, $00, $00, $00, $00, $80),   { -0.125 }
    ($00, $00, $00, $00, $00, $00),   { 0 }
    ($91, $00, $00, $C0, $4F, $43),   { about 99999.75 }
    ($87, $A3, $70, $3D, $0A, $D7)    { a full mantissa, negative }
  );
var
  F: file of Byte;
  R: Real48;
  D: Double;
  B: array[0..7] of Byte absolute D;
  I, J: Integer;
begin
  Assign(F, ParamStr(1));
  Rewrite(F);
  for I := 1 to Count do
  begin
    for J := 0 to 5 do R[J] := Patterns[I, J];
    D := Real2Double(R);
    for J := 0 to 5 do Write(F, Patterns[I, J]);
    for J := 0 to 7 do Write(F, B[J]);
  end;
  Close(F);
end.
