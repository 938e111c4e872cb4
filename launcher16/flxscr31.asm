; flxscr31.exe: lets a 16-bit Windows host list and start the screen saver. The host runs it with
; its usual switches; the launcher starts FLXSCRS.SCR with them and ends without waiting for it.
; WinExec's search decides which FLXSCRS.SCR runs, so both files belong in one folder.

        cpu 8086
%include "newexe.inc"
%include "module.inc"

        NEWEXE_HEADER
        CODE_SEGMENT
%include "startup.inc"

; The command buffer holds the saver's name with its blank, at most TAIL_LIMIT characters of the
; command line and the NUL. The system passes at most 127 characters; the limit is what keeps any
; longer text from running past the buffer: the rest is dropped.
COMMAND_BUFFER  equ 512
TAIL_LIMIT      equ COMMAND_BUFFER - (saverNameEnd - saverName) - 1

; int PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
; Pascal order: the arguments lie on the stack from the last to the first, the callee pops them.
%define show            word [bp + 4]
%define commandLine     [bp + 6]
%define previous        word [bp + 10]
%define buffer          bp - COMMAND_BUFFER
%define tail            bp - COMMAND_BUFFER - (TAIL_LIMIT + 1)

WinMain:
        push bp
        mov bp, sp
        sub sp, COMMAND_BUFFER + TAIL_LIMIT + 1
        xor ax, ax
        cmp previous, ax
        jne .done               ; another copy is running: it starts the saver, this one returns 0

        ; The command line, cut to TAIL_LIMIT characters, into tail.
        push si
        push di
        push ds
        cld
        lds si, commandLine
        push ss
        pop es
        lea di, [tail]
        mov cx, TAIL_LIMIT
.take:  lodsb
        or al, al
        jz .taken
        stosb
        loop .take
.taken: xor al, al
        stosb
        pop ds
        pop di
        pop si

        push ss                 ; lstrcpy(buffer, saverName)
        lea ax, [buffer]
        push ax
        push ds
        mov ax, saverName
        push ax
        farcall lstrcpy
        push ss                 ; lstrcat(buffer, tail)
        lea ax, [buffer]
        push ax
        push ss
        lea ax, [tail]
        push ax
        farcall lstrcat
        push ss                 ; WinExec(buffer, show): its result, 32 or more on success, as it comes
        lea ax, [buffer]
        push ax
        push show
        farcall WinExec
.done:  mov sp, bp
        pop bp
        ret 10

        DATA_SEGMENT
; The saver's file name and the blank before its arguments, there even when none follow.
saverName:      db 'FLXSCRS.SCR '
saverNameEnd:   db 0

        END_MODULE
