#pragma once

namespace rzt {

struct GlobalSettings;
struct ProgramLocation;

// Reads the program's parameters from the head-office parameter table
// into the settings record g: gProdAPP ← "ProdAPP" upper-cased, "N" when
// missing or empty; gLogoFile ← program folder + "/../DAT/" + "LogoFile"
// when that is set (else the settings file's logo stays). Follows the
// failure rule under "InitRZT".
void InitRZT(GlobalSettings &g);

// The start-up steps before the main window, in order: the settings file
// (InitGlobal with IDPARAM.INI), the message catalogue, the head-office
// connection and the program's parameters. A step that ends the program
// throws ProgramEnd.
void InitProgram(const ProgramLocation &where);

} // namespace rzt
