# The values of addrpeek's version resource, kept once: the Windows resource script, the block
# that other builds attach to the executable and the program's own lookup are all made from them.
# The version numbers come from project(VERSION).

# The string table's key: language 0410 (Italian) and code page 04E4 (1252), as eight upper-case
# hexadecimal digits. The translation entry is made from it.
set(ADDRPEEK_STRING_TABLE "041004E4")

# The strings of the table, each name followed by its value, in the order they are stored.
set(ADDRPEEK_VERSION_STRINGS
  ProductName "Addrpeek"
  ProductVersion "${PROJECT_VERSION}"
  FileVersion "${PROJECT_VERSION}"
  FileDescription "MAC address print utility"
  InternalName "Addrpeek"
  OriginalFilename "Addrpeek"
  LegalCopyright ""
  LegalTrademarks ""
  CompanyName "The addrpeek developers"
  Comments "Prints the MAC address stored at a byte offset of a binary file"
)

# The section of an ELF executable that holds the block.
set(ADDRPEEK_VERSION_SECTION ".addrpeek.version")
