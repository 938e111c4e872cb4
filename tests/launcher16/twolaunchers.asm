; A 16-bit program for the launcher's tests: it starts flxscr31.exe twice in its own 16-bit
; system, one start right after the other, and ends. The second copy starts while the first is
; still inside WinExec, and the 16-bit system lives on until its last task has ended.

        cpu 8086
%include "newexe.inc"

NAME            twolaunchers WINDOWAPI
DESCRIPTION     'Starts the launcher twice at once'
EXETYPE         WINDOWS 3.0
CODE            PRELOAD MOVEABLE
DATA            PRELOAD MOVEABLE MULTIPLE
HEAPSIZE        1024
STACKSIZE       8192
IMPORTS         WinExec   = KERNEL.166, \
                InitTask  = KERNEL.91,  \
                WaitEvent = KERNEL.30,  \
                InitApp   = USER.5

        NEWEXE_HEADER
        CODE_SEGMENT
%include "startup.inc"

SW_SHOWNORMAL   equ 1

WinMain:
        push ds
        mov ax, first
        push ax
        mov ax, SW_SHOWNORMAL
        push ax
        farcall WinExec
        push ds
        mov ax, second
        push ax
        mov ax, SW_SHOWNORMAL
        push ax
        farcall WinExec
        xor ax, ax
        ret 10

        DATA_SEGMENT
first:  db 'flxscr31.exe /first', 0
second: db 'flxscr31.exe /second', 0
        END_MODULE
