// The globe's pictures, made at build time by make_atlas and linked in as read-only data.
// ATLAS_DIR is the folder they were written to.

#define VELMO_ATLAS_FILE(symbol, file) \
    ".section .rodata\n.balign 16\n.global " symbol "\n.global " symbol "_end\n" symbol ":\n.incbin \"" ATLAS_DIR "/" file "\"\n" symbol "_end:\n.previous\n"

asm(
    VELMO_ATLAS_FILE("velmo_atlas_day", "day.jpg")
    VELMO_ATLAS_FILE("velmo_atlas_night", "night.jpg")
    VELMO_ATLAS_FILE("velmo_atlas_normal", "normal.jpg")
    VELMO_ATLAS_FILE("velmo_atlas_specular", "specular.jpg")
    VELMO_ATLAS_FILE("velmo_atlas_clouds", "clouds.png")
);
