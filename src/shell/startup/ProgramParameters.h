#pragma once

namespace rzt {

// Reads the program's parameters from the head-office parameter table:
// gProdAPP ← "ProdAPP" upper-cased, "N" when missing or empty; gLogoFile ←
// program folder + "/../DAT/" + "LogoFile" when that is set (else the
// settings file's logo stays). Follows the failure rule under "InitRZT".
void InitRZT();

} // namespace rzt
