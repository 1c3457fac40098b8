// The payload archive linked into the Linux setup program as two symbols around its bytes;
// the Windows build carries it as a resource instead.

__asm__ (".section .rodata\n"
         ".global tsr_setup_payload_begin\n"
         ".balign 16\n"
         "tsr_setup_payload_begin:\n"
         ".incbin \"" TSR_SETUP_PAYLOAD_FILE "\"\n"
         ".global tsr_setup_payload_end\n"
         "tsr_setup_payload_end:\n"
         ".previous\n");
