# The values of addrpeek's version resource, kept once: the Windows resource script and the block
# that other builds attach to the executable are both made from them. The version numbers come
# from project(VERSION).
set(ADDRPEEK_RES_PRODUCT_NAME "Addrpeek")
set(ADDRPEEK_RES_FILE_DESCRIPTION "MAC address print utility")
set(ADDRPEEK_RES_INTERNAL_NAME "Addrpeek")
set(ADDRPEEK_RES_ORIGINAL_FILENAME "Addrpeek")
set(ADDRPEEK_RES_COMPANY_NAME "The addrpeek developers")
set(ADDRPEEK_RES_COMMENTS "Prints the MAC address stored at a byte offset of a binary file")
set(ADDRPEEK_RES_LANGUAGE 0x0410)   # Italian
set(ADDRPEEK_RES_CODE_PAGE 1252)    # Western European (Windows)
set(ADDRPEEK_RES_TABLE "041004E4")  # language and code page as the string table's key
# The section of an ELF executable that holds the block.
set(ADDRPEEK_VERSION_SECTION ".addrpeek.version")
