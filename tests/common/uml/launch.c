/* Starts the user-mode kernel with its host's large processor state hidden from it.
 *
 * The kernel saves and restores the registers of its processes through ptrace. Asked for the whole
 * extended state, a host with AMX or AVX-512 hands back more than this kernel has room for, and
 * then refuses it back (EFAULT): the first process of the guest dies. Denied that request, the
 * kernel falls back to the classic floating-point state, which every x86-64 host answers in full.
 * What that leaves: the wide (AVX) registers of its processes are not kept, so they are told not to
 * use them (init.sh), and even so a process now and then finds a vector register cleared after a
 * switch. Scripts run there are kept short and their records checked (the tests run a garbled run
 * again). Plain C: it runs before anything of the project's is loaded. */
#include <errno.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#define REQUEST_GETREGSET 0x4204
#define REQUEST_SETREGSET 0x4205
#define NOTE_X86_XSTATE 0x202

int main(int argc, char **argv)
{
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ptrace, 0, 6),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, NOTE_X86_XSTATE, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, REQUEST_GETREGSET, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, REQUEST_SETREGSET, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {sizeof filter / sizeof filter[0], filter};
    if (argc < 2) {
        fprintf(stderr, "usage: %s kernel [arguments]\n", argv[0]);
        return 2;
    }
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        perror("seccomp");
        return 1;
    }
    execvp(argv[1], argv + 1);
    perror(argv[1]);
    return 127;
}
