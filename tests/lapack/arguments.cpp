// solveurs tests, the LAPACK interface: invalid arguments.
//
// The program has its own xerbla_ and cblas_xerbla, which take the
// library's place (as with LAPACK and CBLAS) and record what they are
// told. Each case alters one argument of a valid call: the routine must
// report it once, with its name and the argument's position (its CBLAS
// position for cblas_*), set INFO to minus that position (LAPACK
// routines), leave every output as it was, and return. A null pointer is
// invalid wherever the routine would read through it (LAPACK never allows
// one there): every scalar argument, every option, every array the call's
// dimensions make it read; a null array the dimensions leave unread (a
// quick return) is accepted without a report. Each case runs in a process
// of its own, so that a crash fails that case alone and says so.
#include <solveurs/cblas.h>
#include <solveurs/lapack.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rapport {
    std::string nom;
    int position = 0;
    int fois = 0;
} rapport;

}  // namespace

extern "C" void xerbla_(const char *srname, const int *info, size_t len) noexcept {
    std::string nom(srname, len);
    while (!nom.empty() && nom.back() == ' ') nom.pop_back();
    rapport.nom = nom;
    rapport.position = *info;
    rapport.fois++;
}

extern "C" void cblas_xerbla(int p, const char *rout, const char *form, ...) noexcept {
    rapport.nom = rout != nullptr ? rout : "(null)";
    rapport.position = p;
    rapport.fois++;
    // The format must be usable with its arguments.
    if (form != nullptr) {
        char ligne[256];
        va_list ap;
        va_start(ap, form);
        std::vsnprintf(ligne, sizeof ligne, form, ap);
        va_end(ap);
    }
}

namespace {

// Everything a call may take, valid as it stands: orders 4 (4, 5 and 6 for
// CBLAS, where the storage order then matters), leading dimensions equal to
// the orders, arrays far larger than any call reads.
struct Appel {
    char o1 = 'N', o2 = 'N', o3 = 'N', o4 = 'N';
    int m = 4, n = 4, k = 4, nrhs = 4, lda = 4, ldb = 4, ldc = 4, incx = 1, incy = 1, lwork = 64;
    int k1 = 1, k2 = 4;
    double alpha = 0.5, beta = 0.25;
    int ordre = CblasColMajor, e1 = CblasNoTrans, e2 = CblasNoTrans, e3 = CblasNoTrans, e4 = CblasNonUnit;
    std::vector<double> A, B, C, x, y, work;
    std::vector<int> ipiv;
    int info = 12345;
    int nul = 0;  // the position passed as a null pointer, 0 for none

    Appel() : A(256), B(256), C(256), x(64), y(64), work(64), ipiv(64) {
        // With lda 4, diagonally dominant: valid for every routine.
        for (std::size_t i = 0; i < A.size(); i++) A[i] = 1.0 / static_cast<double>(1 + i % 7);
        for (int j = 0; j < 4; j++) A[j * 4 + j] = 20.0 + j;
        for (std::size_t i = 0; i < B.size(); i++) B[i] = C[i] = 0.5 + 0.001 * static_cast<double>(i);
        for (std::size_t i = 0; i < x.size(); i++) x[i] = y[i] = work[i] = 1.0 - 0.01 * static_cast<double>(i);
        for (std::size_t i = 0; i < ipiv.size(); i++) ipiv[i] = static_cast<int>(i % 4) + 1;
    }
    // The argument at `position`, or a null pointer when it is the one.
    template <typename T>
    T *p(int position, T *v) const {
        return nul == position ? nullptr : v;
    }
};

enum class Routine {
    dgemm, dgemv, dtrsm, dtrsv, dsyrk, dgetrf, dgetrs, dgesv, dgetri, dpotrf, dpotrs, dposv, dtrtrs, dlaswp,
    cdgemm, cdgemv, cdtrsm, cdtrsv, cdsyrk
};

// The routine's name as reported, and the position of its INFO (0: none).
struct Description {
    const char *nom;
    int info;
};

Description decrire(Routine r) {
    switch (r) {
    case Routine::dgemm: return {"DGEMM", 0};
    case Routine::dgemv: return {"DGEMV", 0};
    case Routine::dtrsm: return {"DTRSM", 0};
    case Routine::dtrsv: return {"DTRSV", 0};
    case Routine::dsyrk: return {"DSYRK", 0};
    case Routine::dgetrf: return {"DGETRF", 6};
    case Routine::dgetrs: return {"DGETRS", 9};
    case Routine::dgesv: return {"DGESV", 8};
    case Routine::dgetri: return {"DGETRI", 7};
    case Routine::dpotrf: return {"DPOTRF", 5};
    case Routine::dpotrs: return {"DPOTRS", 8};
    case Routine::dposv: return {"DPOSV", 8};
    case Routine::dtrtrs: return {"DTRTRS", 10};
    case Routine::dlaswp: return {"DLASWP", 0};
    case Routine::cdgemm: return {"cblas_dgemm", 0};
    case Routine::cdgemv: return {"cblas_dgemv", 0};
    case Routine::cdtrsm: return {"cblas_dtrsm", 0};
    case Routine::cdtrsv: return {"cblas_dtrsv", 0};
    case Routine::cdsyrk: return {"cblas_dsyrk", 0};
    }
    return {"?", 0};
}

// How many arguments each routine has (every one of them may be null).
int arguments(Routine r) {
    switch (r) {
    case Routine::dgemm: return 13;
    case Routine::dgemv: return 11;
    case Routine::dtrsm: return 11;
    case Routine::dtrsv: return 8;
    case Routine::dsyrk: return 10;
    case Routine::dgetrf: return 6;
    case Routine::dgetrs: return 9;
    case Routine::dgesv: return 8;
    case Routine::dgetri: return 7;
    case Routine::dpotrf: return 5;
    case Routine::dpotrs: return 8;
    case Routine::dposv: return 8;
    case Routine::dtrtrs: return 10;
    default: return 0;
    }
}

template <typename E>
E en(int v) {
    E e;
    std::memcpy(&e, &v, sizeof e);  // any int, as a C caller may pass
    return e;
}

void appeler(Routine r, Appel &a) {
    using O = CBLAS_ORDER;
    using T = CBLAS_TRANSPOSE;
    switch (r) {
    case Routine::dgemm:
        dgemm_(a.p(1, &a.o1), a.p(2, &a.o2), a.p(3, &a.m), a.p(4, &a.n), a.p(5, &a.k), a.p(6, &a.alpha),
               a.p(7, a.A.data()), a.p(8, &a.lda), a.p(9, a.B.data()), a.p(10, &a.ldb), a.p(11, &a.beta),
               a.p(12, a.C.data()), a.p(13, &a.ldc));
        break;
    case Routine::dgemv:
        dgemv_(a.p(1, &a.o1), a.p(2, &a.m), a.p(3, &a.n), a.p(4, &a.alpha), a.p(5, a.A.data()), a.p(6, &a.lda),
               a.p(7, a.x.data()), a.p(8, &a.incx), a.p(9, &a.beta), a.p(10, a.y.data()), a.p(11, &a.incy));
        break;
    case Routine::dtrsm:
        dtrsm_(a.p(1, &a.o1), a.p(2, &a.o2), a.p(3, &a.o3), a.p(4, &a.o4), a.p(5, &a.m), a.p(6, &a.n),
               a.p(7, &a.alpha), a.p(8, a.A.data()), a.p(9, &a.lda), a.p(10, a.B.data()), a.p(11, &a.ldb));
        break;
    case Routine::dtrsv:
        dtrsv_(a.p(1, &a.o1), a.p(2, &a.o2), a.p(3, &a.o3), a.p(4, &a.n), a.p(5, a.A.data()), a.p(6, &a.lda),
               a.p(7, a.x.data()), a.p(8, &a.incx));
        break;
    case Routine::dsyrk:
        dsyrk_(a.p(1, &a.o1), a.p(2, &a.o2), a.p(3, &a.n), a.p(4, &a.k), a.p(5, &a.alpha), a.p(6, a.A.data()),
               a.p(7, &a.lda), a.p(8, &a.beta), a.p(9, a.C.data()), a.p(10, &a.ldc));
        break;
    case Routine::dgetrf:
        dgetrf_(a.p(1, &a.m), a.p(2, &a.n), a.p(3, a.A.data()), a.p(4, &a.lda), a.p(5, a.ipiv.data()),
                a.p(6, &a.info));
        break;
    case Routine::dgetrs:
        dgetrs_(a.p(1, &a.o1), a.p(2, &a.n), a.p(3, &a.nrhs), a.p(4, a.A.data()), a.p(5, &a.lda),
                a.p(6, a.ipiv.data()), a.p(7, a.B.data()), a.p(8, &a.ldb), a.p(9, &a.info));
        break;
    case Routine::dgesv:
        dgesv_(a.p(1, &a.n), a.p(2, &a.nrhs), a.p(3, a.A.data()), a.p(4, &a.lda), a.p(5, a.ipiv.data()),
               a.p(6, a.B.data()), a.p(7, &a.ldb), a.p(8, &a.info));
        break;
    case Routine::dgetri:
        dgetri_(a.p(1, &a.n), a.p(2, a.A.data()), a.p(3, &a.lda), a.p(4, a.ipiv.data()), a.p(5, a.work.data()),
                a.p(6, &a.lwork), a.p(7, &a.info));
        break;
    case Routine::dpotrf:
        dpotrf_(a.p(1, &a.o1), a.p(2, &a.n), a.p(3, a.A.data()), a.p(4, &a.lda), a.p(5, &a.info));
        break;
    case Routine::dpotrs:
        dpotrs_(a.p(1, &a.o1), a.p(2, &a.n), a.p(3, &a.nrhs), a.p(4, a.A.data()), a.p(5, &a.lda),
                a.p(6, a.B.data()), a.p(7, &a.ldb), a.p(8, &a.info));
        break;
    case Routine::dposv:
        dposv_(a.p(1, &a.o1), a.p(2, &a.n), a.p(3, &a.nrhs), a.p(4, a.A.data()), a.p(5, &a.lda),
               a.p(6, a.B.data()), a.p(7, &a.ldb), a.p(8, &a.info));
        break;
    case Routine::dtrtrs:
        dtrtrs_(a.p(1, &a.o1), a.p(2, &a.o2), a.p(3, &a.o3), a.p(4, &a.n), a.p(5, &a.nrhs), a.p(6, a.A.data()),
                a.p(7, &a.lda), a.p(8, a.B.data()), a.p(9, &a.ldb), a.p(10, &a.info));
        break;
    case Routine::dlaswp:
        dlaswp_(a.p(1, &a.n), a.p(2, a.B.data()), a.p(3, &a.ldb), a.p(4, &a.k1), a.p(5, &a.k2),
                a.p(6, a.ipiv.data()), a.p(7, &a.incx));
        break;
    case Routine::cdgemm:
        cblas_dgemm(en<O>(a.ordre), en<T>(a.e1), en<T>(a.e2), a.m, a.n, a.k, a.alpha, a.p(8, a.A.data()), a.lda,
                    a.p(10, a.B.data()), a.ldb, a.beta, a.p(13, a.C.data()), a.ldc);
        break;
    case Routine::cdgemv:
        cblas_dgemv(en<O>(a.ordre), en<T>(a.e1), a.m, a.n, a.alpha, a.p(6, a.A.data()), a.lda, a.p(8, a.x.data()),
                    a.incx, a.beta, a.p(11, a.y.data()), a.incy);
        break;
    case Routine::cdtrsm:
        cblas_dtrsm(en<O>(a.ordre), en<CBLAS_SIDE>(a.e1), en<CBLAS_UPLO>(a.e2), en<T>(a.e3),
                    en<CBLAS_DIAG>(a.e4), a.m, a.n, a.alpha, a.p(9, a.A.data()), a.lda, a.p(11, a.B.data()), a.ldb);
        break;
    case Routine::cdtrsv:
        cblas_dtrsv(en<O>(a.ordre), en<CBLAS_UPLO>(a.e1), en<T>(a.e2), en<CBLAS_DIAG>(a.e3), a.n,
                    a.p(6, a.A.data()), a.lda, a.p(8, a.x.data()), a.incx);
        break;
    case Routine::cdsyrk:
        cblas_dsyrk(en<O>(a.ordre), en<CBLAS_UPLO>(a.e1), en<T>(a.e2), a.n, a.k, a.alpha, a.p(7, a.A.data()),
                    a.lda, a.beta, a.p(10, a.C.data()), a.ldc);
        break;
    }
}

// The valid call each case alters.
Appel valide(Routine r) {
    Appel a;
    switch (r) {
    case Routine::dtrsm:
        a.o1 = 'L';
        a.o2 = 'U';
        a.o3 = 'N';
        a.o4 = 'N';
        break;
    case Routine::dtrsv:
    case Routine::dtrtrs:
        a.o1 = 'U';
        a.o2 = 'N';
        a.o3 = 'N';
        break;
    case Routine::dsyrk:
        a.o1 = 'U';
        a.o2 = 'N';
        break;
    case Routine::dpotrf:
    case Routine::dpotrs:
    case Routine::dposv:
        a.o1 = 'L';
        break;
    case Routine::cdgemm:
    case Routine::cdgemv:
    case Routine::cdtrsm:
    case Routine::cdsyrk:
        a.m = 4;
        a.n = 5;
        a.k = 6;
        a.lda = a.ldb = a.ldc = 6;
        if (r == Routine::cdtrsm) {
            a.e1 = CblasLeft;
            a.e2 = CblasUpper;
            a.e3 = CblasNoTrans;
            a.e4 = CblasNonUnit;
        } else if (r == Routine::cdsyrk) {
            a.e1 = CblasUpper;
            a.e2 = CblasNoTrans;
        }
        break;
    case Routine::cdtrsv:
        a.e1 = CblasUpper;
        a.e2 = CblasNoTrans;
        a.e3 = CblasNonUnit;
        break;
    default:
        break;
    }
    return a;
}

struct Cas {
    std::string nom;
    Routine routine;
    int position;  // expected in the report; 0: no report
    std::function<void(Appel &)> changer;
};

std::vector<Cas> tousLesCas() {
    std::vector<Cas> c;
    using R = Routine;
    auto ajouter = [&](const std::string &nom, R r, int pos, std::function<void(Appel &)> f) {
        c.push_back({std::string(decrire(r).nom) + "_" + nom, r, pos, f});
    };
    // Every argument of the Fortran routines passed as a null pointer, the
    // call valid otherwise: each is read.
    for (R r : {R::dgemm, R::dgemv, R::dtrsm, R::dtrsv, R::dsyrk, R::dgetrf, R::dgetrs, R::dgesv, R::dgetri,
                R::dpotrf, R::dpotrs, R::dposv, R::dtrtrs})
        for (int p = 1; p <= arguments(r); p++)
            ajouter("null" + std::to_string(p), r, p, [p](Appel &a) { a.nul = p; });

    // dgemm_(transa 1, transb 2, m 3, n 4, k 5, alpha 6, A 7, lda 8, B 9, ldb 10, beta 11, C 12, ldc 13)
    ajouter("transa_X", R::dgemm, 1, [](Appel &a) { a.o1 = 'X'; });
    ajouter("transa_x", R::dgemm, 1, [](Appel &a) { a.o1 = 'x'; });
    ajouter("transa_nul_char", R::dgemm, 1, [](Appel &a) { a.o1 = '\0'; });
    ajouter("transb_slash", R::dgemm, 2, [](Appel &a) { a.o2 = '/'; });
    ajouter("m_negative", R::dgemm, 3, [](Appel &a) { a.m = -1; });
    ajouter("n_negative", R::dgemm, 4, [](Appel &a) { a.n = -1; });
    ajouter("k_negative", R::dgemm, 5, [](Appel &a) { a.k = -1; });
    ajouter("lda_small", R::dgemm, 8, [](Appel &a) { a.lda = 3; });
    ajouter("lda_small_T", R::dgemm, 8, [](Appel &a) { a.o1 = 'T'; a.m = 2; a.lda = 3; });
    ajouter("ldb_small", R::dgemm, 10, [](Appel &a) { a.ldb = 3; });
    ajouter("ldb_small_T", R::dgemm, 10, [](Appel &a) { a.o2 = 't'; a.k = 2; a.ldb = 3; });
    ajouter("ldc_small", R::dgemm, 13, [](Appel &a) { a.ldc = 3; });
    ajouter("lda_zero_m_zero", R::dgemm, 8, [](Appel &a) { a.m = 0; a.lda = 0; });
    ajouter("first_of_two", R::dgemm, 3, [](Appel &a) { a.m = -1; a.ldc = 0; });
    ajouter("valid_lowercase", R::dgemm, 0, [](Appel &a) { a.o1 = 'c'; a.o2 = 't'; });
    ajouter("quick_return_nulls", R::dgemm, 0, [](Appel &a) { a.m = a.n = a.k = 0; a.nul = 7; });
    // dgemv_(trans 1, m 2, n 3, alpha 4, A 5, lda 6, x 7, incx 8, beta 9, y 10, incy 11)
    ajouter("trans_X", R::dgemv, 1, [](Appel &a) { a.o1 = 'X'; });
    ajouter("m_negative", R::dgemv, 2, [](Appel &a) { a.m = -2; });
    ajouter("n_negative", R::dgemv, 3, [](Appel &a) { a.n = -1; });
    ajouter("lda_small", R::dgemv, 6, [](Appel &a) { a.lda = 3; });
    ajouter("incx_zero", R::dgemv, 8, [](Appel &a) { a.incx = 0; });
    ajouter("incy_zero", R::dgemv, 11, [](Appel &a) { a.incy = 0; });
    ajouter("valid_T", R::dgemv, 0, [](Appel &a) { a.o1 = 'T'; a.incx = -2; });
    // dtrsm_(side 1, uplo 2, transa 3, diag 4, m 5, n 6, alpha 7, A 8, lda 9, B 10, ldb 11)
    ajouter("side_X", R::dtrsm, 1, [](Appel &a) { a.o1 = 'X'; });
    ajouter("uplo_X", R::dtrsm, 2, [](Appel &a) { a.o2 = 'X'; });
    ajouter("transa_X", R::dtrsm, 3, [](Appel &a) { a.o3 = 'X'; });
    ajouter("diag_X", R::dtrsm, 4, [](Appel &a) { a.o4 = 'X'; });
    ajouter("m_negative", R::dtrsm, 5, [](Appel &a) { a.m = -1; });
    ajouter("n_negative", R::dtrsm, 6, [](Appel &a) { a.n = -1; });
    ajouter("lda_small", R::dtrsm, 9, [](Appel &a) { a.lda = 3; a.ldb = 4; });
    ajouter("lda_small_right", R::dtrsm, 9, [](Appel &a) { a.o1 = 'R'; a.m = 2; a.ldb = 2; a.lda = 3; });
    ajouter("ldb_small", R::dtrsm, 11, [](Appel &a) { a.ldb = 3; });
    ajouter("valid_right", R::dtrsm, 0, [](Appel &a) { a.o1 = 'r'; a.o2 = 'l'; a.o3 = 'c'; a.o4 = 'u'; });
    // dtrsv_(uplo 1, trans 2, diag 3, n 4, A 5, lda 6, x 7, incx 8)
    ajouter("uplo_X", R::dtrsv, 1, [](Appel &a) { a.o1 = 'X'; });
    ajouter("trans_X", R::dtrsv, 2, [](Appel &a) { a.o2 = 'X'; });
    ajouter("diag_X", R::dtrsv, 3, [](Appel &a) { a.o3 = 'X'; });
    ajouter("n_negative", R::dtrsv, 4, [](Appel &a) { a.n = -1; });
    ajouter("lda_small", R::dtrsv, 6, [](Appel &a) { a.lda = 3; });
    ajouter("incx_zero", R::dtrsv, 8, [](Appel &a) { a.incx = 0; });
    ajouter("quick_return_nulls", R::dtrsv, 0, [](Appel &a) { a.n = 0; a.nul = 5; });
    // dsyrk_(uplo 1, trans 2, n 3, k 4, alpha 5, A 6, lda 7, beta 8, C 9, ldc 10)
    ajouter("uplo_X", R::dsyrk, 1, [](Appel &a) { a.o1 = 'X'; });
    ajouter("trans_X", R::dsyrk, 2, [](Appel &a) { a.o2 = 'X'; });
    ajouter("n_negative", R::dsyrk, 3, [](Appel &a) { a.n = -1; });
    ajouter("k_negative", R::dsyrk, 4, [](Appel &a) { a.k = -1; });
    ajouter("lda_small", R::dsyrk, 7, [](Appel &a) { a.lda = 3; });
    ajouter("lda_small_T", R::dsyrk, 7, [](Appel &a) { a.o2 = 'T'; a.n = 2; a.ldc = 2; a.lda = 3; });
    ajouter("ldc_small", R::dsyrk, 10, [](Appel &a) { a.ldc = 3; });
    // dgetrf_(m 1, n 2, A 3, lda 4, ipiv 5, info 6)
    ajouter("m_negative", R::dgetrf, 1, [](Appel &a) { a.m = -1; });
    ajouter("n_negative", R::dgetrf, 2, [](Appel &a) { a.n = -1; });
    ajouter("lda_small", R::dgetrf, 4, [](Appel &a) { a.lda = 3; });
    ajouter("lda_zero_m_zero", R::dgetrf, 4, [](Appel &a) { a.m = 0; a.lda = 0; });
    ajouter("quick_return_nulls", R::dgetrf, 0, [](Appel &a) { a.m = a.n = 0; a.nul = 3; });
    // dgetrs_(trans 1, n 2, nrhs 3, A 4, lda 5, ipiv 6, B 7, ldb 8, info 9)
    ajouter("trans_X", R::dgetrs, 1, [](Appel &a) { a.o1 = 'X'; });
    ajouter("n_negative", R::dgetrs, 2, [](Appel &a) { a.n = -1; });
    ajouter("nrhs_negative", R::dgetrs, 3, [](Appel &a) { a.nrhs = -1; });
    ajouter("lda_small", R::dgetrs, 5, [](Appel &a) { a.lda = 3; });
    ajouter("ldb_small", R::dgetrs, 8, [](Appel &a) { a.ldb = 3; });
    ajouter("quick_return_null_B", R::dgetrs, 0, [](Appel &a) { a.nrhs = 0; a.nul = 7; });
    // An exchange outside the order would reach outside the matrix.
    ajouter("ipiv_zero", R::dgetrs, 6, [](Appel &a) { a.ipiv[1] = 0; });
    ajouter("ipiv_past_n", R::dgetrs, 6, [](Appel &a) { a.ipiv[a.n - 1] = a.n + 1; });
    ajouter("ipiv_upwards", R::dgetrs, 0, [](Appel &a) { a.ipiv[a.n - 1] = 1; });
    // dgesv_(n 1, nrhs 2, A 3, lda 4, ipiv 5, B 6, ldb 7, info 8)
    ajouter("n_negative", R::dgesv, 1, [](Appel &a) { a.n = -1; });
    ajouter("nrhs_negative", R::dgesv, 2, [](Appel &a) { a.nrhs = -1; });
    ajouter("lda_small", R::dgesv, 4, [](Appel &a) { a.lda = 3; });
    ajouter("ldb_small", R::dgesv, 7, [](Appel &a) { a.ldb = 3; });
    // dgetri_(n 1, A 2, lda 3, ipiv 4, work 5, lwork 6, info 7)
    ajouter("n_negative", R::dgetri, 1, [](Appel &a) { a.n = -1; });
    ajouter("lda_small", R::dgetri, 3, [](Appel &a) { a.lda = 3; });
    ajouter("lwork_small", R::dgetri, 6, [](Appel &a) { a.lwork = 3; });
    ajouter("lwork_zero", R::dgetri, 6, [](Appel &a) { a.lwork = 0; });
    ajouter("lwork_minus_two", R::dgetri, 6, [](Appel &a) { a.lwork = -2; });
    ajouter("ipiv_negative", R::dgetri, 4, [](Appel &a) { a.ipiv[0] = -3; });
    ajouter("ipiv_past_n", R::dgetri, 4, [](Appel &a) { a.ipiv[2] = a.n + 1; });
    // dpotrf_(uplo 1, n 2, A 3, lda 4, info 5)
    ajouter("uplo_X", R::dpotrf, 1, [](Appel &a) { a.o1 = 'X'; });
    ajouter("n_negative", R::dpotrf, 2, [](Appel &a) { a.n = -1; });
    ajouter("lda_small", R::dpotrf, 4, [](Appel &a) { a.lda = 3; });
    ajouter("quick_return_nulls", R::dpotrf, 0, [](Appel &a) { a.n = 0; a.nul = 3; });
    // dpotrs_ / dposv_(uplo 1, n 2, nrhs 3, A 4, lda 5, B 6, ldb 7, info 8)
    for (R r : {R::dpotrs, R::dposv}) {
        ajouter("uplo_X", r, 1, [](Appel &a) { a.o1 = 'X'; });
        ajouter("n_negative", r, 2, [](Appel &a) { a.n = -1; });
        ajouter("nrhs_negative", r, 3, [](Appel &a) { a.nrhs = -1; });
        ajouter("lda_small", r, 5, [](Appel &a) { a.lda = 3; });
        ajouter("ldb_small", r, 7, [](Appel &a) { a.ldb = 3; });
    }
    // dtrtrs_(uplo 1, trans 2, diag 3, n 4, nrhs 5, A 6, lda 7, B 8, ldb 9, info 10)
    ajouter("uplo_X", R::dtrtrs, 1, [](Appel &a) { a.o1 = 'X'; });
    ajouter("trans_X", R::dtrtrs, 2, [](Appel &a) { a.o2 = 'X'; });
    ajouter("diag_X", R::dtrtrs, 3, [](Appel &a) { a.o3 = 'X'; });
    ajouter("n_negative", R::dtrtrs, 4, [](Appel &a) { a.n = -1; });
    ajouter("nrhs_negative", R::dtrtrs, 5, [](Appel &a) { a.nrhs = -1; });
    ajouter("lda_small", R::dtrtrs, 7, [](Appel &a) { a.lda = 3; });
    ajouter("ldb_small", R::dtrtrs, 9, [](Appel &a) { a.ldb = 3; });
    // dlaswp_ checks nothing, as LAPACK's: INCX = 0 and N = 0 do nothing.
    ajouter("incx_zero", R::dlaswp, 0, [](Appel &a) { a.incx = 0; });
    ajouter("n_zero_nulls", R::dlaswp, 0, [](Appel &a) { a.n = 0; a.nul = 2; });

    // CBLAS: positions in its own argument list; row-major and column-major
    // leading dimensions differ (m 4, n 5, k 6).
    for (int ordre : {CblasColMajor, CblasRowMajor}) {
        const std::string o = ordre == CblasColMajor ? "col_" : "row_";
        const bool ligne = ordre == CblasRowMajor;
        auto avec = [ordre](std::function<void(Appel &)> f) {
            return [ordre, f](Appel &a) {
                a.ordre = ordre;
                f(a);
            };
        };
        // cblas_dgemm(order 1, transa 2, transb 3, m 4, n 5, k 6, alpha 7, A 8, lda 9, B 10, ldb 11, beta 12, C 13, ldc 14)
        ajouter(o + "valid", R::cdgemm, 0, avec([](Appel &) {}));
        ajouter(o + "transa_bad", R::cdgemm, 2, avec([](Appel &a) { a.e1 = 0; }));
        ajouter(o + "transb_bad", R::cdgemm, 3, avec([](Appel &a) { a.e2 = 114; }));
        ajouter(o + "m_negative", R::cdgemm, 4, avec([](Appel &a) { a.m = -1; }));
        ajouter(o + "n_negative", R::cdgemm, 5, avec([](Appel &a) { a.n = -1; }));
        ajouter(o + "k_negative", R::cdgemm, 6, avec([](Appel &a) { a.k = -1; }));
        // A is m x k: column-major lda >= m = 4, row-major >= k = 6.
        ajouter(o + "lda_small", R::cdgemm, 9, avec([ligne](Appel &a) { a.lda = ligne ? 5 : 3; }));
        ajouter(o + "ldb_small", R::cdgemm, 11, avec([ligne](Appel &a) { a.ldb = ligne ? 4 : 5; }));
        ajouter(o + "ldc_small", R::cdgemm, 14, avec([ligne](Appel &a) { a.ldc = ligne ? 4 : 3; }));
        ajouter(o + "null_A", R::cdgemm, 8, avec([](Appel &a) { a.nul = 8; }));
        ajouter(o + "null_B", R::cdgemm, 10, avec([](Appel &a) { a.nul = 10; }));
        ajouter(o + "null_C", R::cdgemm, 13, avec([](Appel &a) { a.nul = 13; }));
        // Two bad at once: the reference CBLAS reports the one its Fortran
        // call checks first, on the transposes when row-major (M is then N,
        // lda is then ldb).
        ajouter(o + "m_and_n_negative", R::cdgemm, ligne ? 5 : 4, avec([](Appel &a) { a.m = a.n = -1; }));
        ajouter(o + "lda_and_ldb_small", R::cdgemm, ligne ? 11 : 9, avec([](Appel &a) { a.lda = a.ldb = 1; }));
        ajouter(o + "null_A_and_ldb_small", R::cdgemm, ligne ? 11 : 8,
                avec([ligne](Appel &a) { a.nul = 8; a.ldb = ligne ? 4 : 5; }));
        // cblas_dgemv(order 1, trans 2, m 3, n 4, alpha 5, A 6, lda 7, x 8, incx 9, beta 10, y 11, incy 12)
        ajouter(o + "valid", R::cdgemv, 0, avec([](Appel &) {}));
        ajouter(o + "trans_bad", R::cdgemv, 2, avec([](Appel &a) { a.e1 = 110; }));
        ajouter(o + "m_negative", R::cdgemv, 3, avec([](Appel &a) { a.m = -1; }));
        ajouter(o + "n_negative", R::cdgemv, 4, avec([](Appel &a) { a.n = -1; }));
        ajouter(o + "lda_small", R::cdgemv, 7, avec([ligne](Appel &a) { a.lda = ligne ? 4 : 3; }));
        ajouter(o + "incx_zero", R::cdgemv, 9, avec([](Appel &a) { a.incx = 0; }));
        ajouter(o + "incy_zero", R::cdgemv, 12, avec([](Appel &a) { a.incy = 0; }));
        ajouter(o + "null_A", R::cdgemv, 6, avec([](Appel &a) { a.nul = 6; }));
        ajouter(o + "null_x", R::cdgemv, 8, avec([](Appel &a) { a.nul = 8; }));
        ajouter(o + "null_y", R::cdgemv, 11, avec([](Appel &a) { a.nul = 11; }));
        ajouter(o + "m_and_n_negative", R::cdgemv, ligne ? 4 : 3, avec([](Appel &a) { a.m = a.n = -1; }));
        // cblas_dtrsm(order 1, side 2, uplo 3, transa 4, diag 5, m 6, n 7, alpha 8, A 9, lda 10, B 11, ldb 12)
        ajouter(o + "valid", R::cdtrsm, 0, avec([](Appel &) {}));
        ajouter(o + "side_bad", R::cdtrsm, 2, avec([](Appel &a) { a.e1 = 0; }));
        ajouter(o + "uplo_bad", R::cdtrsm, 3, avec([](Appel &a) { a.e2 = 0; }));
        ajouter(o + "transa_bad", R::cdtrsm, 4, avec([](Appel &a) { a.e3 = 0; }));
        ajouter(o + "diag_bad", R::cdtrsm, 5, avec([](Appel &a) { a.e4 = 0; }));
        ajouter(o + "m_negative", R::cdtrsm, 6, avec([](Appel &a) { a.m = -1; }));
        ajouter(o + "n_negative", R::cdtrsm, 7, avec([](Appel &a) { a.n = -1; }));
        ajouter(o + "lda_small_left", R::cdtrsm, 10, avec([](Appel &a) { a.lda = 3; }));
        ajouter(o + "lda_small_right", R::cdtrsm, 10, avec([](Appel &a) { a.e1 = CblasRight; a.lda = 4; }));
        // B is m x n: column-major ldb >= m = 4, row-major >= n = 5.
        ajouter(o + "ldb_small", R::cdtrsm, 12, avec([ligne](Appel &a) { a.ldb = ligne ? 4 : 3; }));
        ajouter(o + "null_A", R::cdtrsm, 9, avec([](Appel &a) { a.nul = 9; }));
        ajouter(o + "null_B", R::cdtrsm, 11, avec([](Appel &a) { a.nul = 11; }));
        ajouter(o + "m_and_n_negative", R::cdtrsm, ligne ? 7 : 6, avec([](Appel &a) { a.m = a.n = -1; }));
        // cblas_dtrsv(order 1, uplo 2, trans 3, diag 4, n 5, A 6, lda 7, x 8, incx 9)
        ajouter(o + "valid", R::cdtrsv, 0, avec([](Appel &) {}));
        ajouter(o + "uplo_bad", R::cdtrsv, 2, avec([](Appel &a) { a.e1 = 0; }));
        ajouter(o + "trans_bad", R::cdtrsv, 3, avec([](Appel &a) { a.e2 = 0; }));
        ajouter(o + "diag_bad", R::cdtrsv, 4, avec([](Appel &a) { a.e3 = 0; }));
        ajouter(o + "n_negative", R::cdtrsv, 5, avec([](Appel &a) { a.n = -1; }));
        ajouter(o + "lda_small", R::cdtrsv, 7, avec([](Appel &a) { a.lda = 3; }));
        ajouter(o + "incx_zero", R::cdtrsv, 9, avec([](Appel &a) { a.incx = 0; }));
        ajouter(o + "null_A", R::cdtrsv, 6, avec([](Appel &a) { a.nul = 6; }));
        ajouter(o + "null_x", R::cdtrsv, 8, avec([](Appel &a) { a.nul = 8; }));
        // cblas_dsyrk(order 1, uplo 2, trans 3, n 4, k 5, alpha 6, A 7, lda 8, beta 9, C 10, ldc 11)
        ajouter(o + "valid", R::cdsyrk, 0, avec([](Appel &) {}));
        ajouter(o + "uplo_bad", R::cdsyrk, 2, avec([](Appel &a) { a.e1 = 0; }));
        ajouter(o + "trans_bad", R::cdsyrk, 3, avec([](Appel &a) { a.e2 = 0; }));
        ajouter(o + "n_negative", R::cdsyrk, 4, avec([](Appel &a) { a.n = -1; }));
        ajouter(o + "k_negative", R::cdsyrk, 5, avec([](Appel &a) { a.k = -1; }));
        // A is n x k (no transpose): column-major lda >= n = 5, row-major >= k = 6.
        ajouter(o + "lda_small", R::cdsyrk, 8, avec([ligne](Appel &a) { a.lda = ligne ? 5 : 4; }));
        ajouter(o + "ldc_small", R::cdsyrk, 11, avec([](Appel &a) { a.ldc = 4; }));
        ajouter(o + "null_A", R::cdsyrk, 7, avec([](Appel &a) { a.nul = 7; }));
        ajouter(o + "null_C", R::cdsyrk, 10, avec([](Appel &a) { a.nul = 10; }));
    }
    for (R r : {R::cdgemm, R::cdgemv, R::cdtrsm, R::cdtrsv, R::cdsyrk})
        ajouter("order_bad", r, 1, [](Appel &a) { a.ordre = 0; });
    // The valid calls of the Fortran routines: no report, INFO = 0.
    for (R r : {R::dgemm, R::dgemv, R::dtrsm, R::dtrsv, R::dsyrk, R::dgetrf, R::dgetrs, R::dgesv, R::dgetri,
                R::dpotrf, R::dpotrs, R::dposv, R::dtrtrs, R::dlaswp})
        ajouter("valid", r, 0, [](Appel &) {});
    return c;
}

// Runs the case in this process; returns the failures' description
// (empty when it passed).
std::string executer(const Cas &cas) {
    Appel a = valide(cas.routine);
    cas.changer(a);
    const Appel avant = a;
    rapport = Rapport();
    appeler(cas.routine, a);
    const Description d = decrire(cas.routine);
    std::string echecs;
    auto echec = [&](const std::string &s) { echecs += s + "; "; };
    if (cas.position == 0) {
        if (rapport.fois != 0)
            echec("reported " + rapport.nom + " position " + std::to_string(rapport.position) + " for a valid call");
        if (d.info > 0 && a.info != 0) echec("INFO " + std::to_string(a.info) + ", expected 0");
        return echecs;
    }
    if (rapport.fois != 1) echec(std::to_string(rapport.fois) + " reports, expected 1");
    if (rapport.fois > 0 && rapport.nom != d.nom) echec("reported as \"" + rapport.nom + "\"");
    if (rapport.fois > 0 && rapport.position != cas.position)
        echec("reported position " + std::to_string(rapport.position) + ", expected " +
              std::to_string(cas.position));
    if (d.info > 0 && cas.position != d.info && a.info != -cas.position)
        echec("INFO " + std::to_string(a.info) + ", expected " + std::to_string(-cas.position));
    // Nothing else written: every array and every scalar as before.
    const bool memes = a.A == avant.A && a.B == avant.B && a.C == avant.C && a.x == avant.x && a.y == avant.y &&
                       a.work == avant.work && a.ipiv == avant.ipiv;
    if (!memes) echec("an output was written");
    return echecs;
}

void PrintTo(const Cas &cas, std::ostream *os) { *os << cas.nom; }

class ArgumentsInvalides : public ::testing::TestWithParam<Cas> {};

TEST_P(ArgumentsInvalides, ReportedOnceLeavingOutputs) {
    const Cas &cas = GetParam();
    int tube[2];
    ASSERT_EQ(pipe(tube), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(tube[0]);
        const std::string r = executer(cas);
        if (!r.empty()) {
            ssize_t ecrit = write(tube[1], r.data(), r.size());
            (void)ecrit;
        }
        _exit(r.empty() ? 0 : 1);
    }
    close(tube[1]);
    std::string message;
    char tampon[512];
    ssize_t lu;
    while ((lu = read(tube[0], tampon, sizeof tampon)) > 0) message.append(tampon, static_cast<size_t>(lu));
    close(tube[0]);
    int statut = 0;
    ASSERT_EQ(waitpid(pid, &statut, 0), pid);
    if (WIFSIGNALED(statut)) {
        FAIL() << cas.nom << ": the call crashed (signal " << WTERMSIG(statut) << ")";
    }
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << cas.nom << ": " << message;
}

INSTANTIATE_TEST_SUITE_P(Lapack, ArgumentsInvalides, ::testing::ValuesIn(tousLesCas()),
                         [](const ::testing::TestParamInfo<Cas> &i) { return i.param.nom; });

// The library's own report when the program has none is checked by
// sans_xerbla.c (a program without xerbla_); here, that INFO values other
// than an argument's are as LAPACK sets them on small cases.
TEST(LapackInfo, SingularAndIndefinite) {
    // dgetrf_: the factorisation finished, the first zero of U's diagonal.
    double a[9] = {1, 2, 3, 0, 0, 0, 1, 0, 1};  // column 2 zero
    int m = 3, ipiv[3], info = 0;
    dgetrf_(&m, &m, a, &m, ipiv, &info);
    EXPECT_EQ(info, 2);
    // dpotrf_: the first leading minor that is not positive definite.
    double s[9] = {4, 1, 1, 1, -3, 0, 1, 0, 5};
    dpotrf_("L", &m, s, &m, &info);
    EXPECT_EQ(info, 2);
    // dtrtrs_: a zero on the diagonal, B untouched.
    double t[4] = {2, 0, 1, 0}, b[2] = {1, 1};
    int n = 2, un = 1;
    dtrtrs_("U", "N", "N", &n, &un, t, &n, b, &n, &info);
    EXPECT_EQ(info, 2);
    EXPECT_EQ(b[0], 1.0);
    EXPECT_EQ(b[1], 1.0);
    // dgetri_ on a singular factorisation.
    double f[4] = {1, 0, 0, 0};
    int piv[2] = {1, 2};
    double w[4];
    int lw = 4;
    dgetri_(&n, f, &n, piv, w, &lw, &info);
    EXPECT_EQ(info, 2);
    EXPECT_EQ(rapport.fois, 0);
}

// LAPACK's special values: beta = 0 sets C (or y, or B for alpha = 0)
// without reading it (a NaN there is not propagated), alpha = 0 with
// beta = 1 leaves it, k = 0 makes the product empty; the triangle dsyrk
// does not reference stays as it was.
TEST(LapackSpecialValues, ZeroAlphaBetaAndEmptyProducts) {
    const double nan = std::nan(""), zero = 0.0, un = 1.0, demi = 0.5;
    int n = 3, k = 0, k2 = 2, inc = 1;
    std::vector<double> a(9, 1.0), c(9, nan);
    dgemm_("N", "N", &n, &n, &k, &un, a.data(), &n, a.data(), &n, &zero, c.data(), &n);
    for (double v : c) EXPECT_EQ(v, 0.0) << "dgemm_ k = 0, beta = 0";
    std::fill(c.begin(), c.end(), nan);
    dgemm_("T", "N", &n, &n, &k2, &zero, a.data(), &k2, a.data(), &k2, &zero, c.data(), &n);
    for (double v : c) EXPECT_EQ(v, 0.0) << "dgemm_ alpha = 0, beta = 0";
    std::fill(c.begin(), c.end(), 2.0);
    dgemm_("N", "N", &n, &n, &n, &zero, a.data(), &n, a.data(), &n, &un, c.data(), &n);
    for (double v : c) EXPECT_EQ(v, 2.0) << "dgemm_ alpha = 0, beta = 1";
    std::fill(c.begin(), c.end(), 2.0);
    dgemm_("N", "N", &n, &n, &n, &zero, a.data(), &n, a.data(), &n, &demi, c.data(), &n);
    for (double v : c) EXPECT_EQ(v, 1.0) << "dgemm_ alpha = 0, beta = 0.5";
    std::vector<double> y(3, nan), x(3, 1.0);
    dgemv_("N", &n, &n, &zero, a.data(), &n, x.data(), &inc, &zero, y.data(), &inc);
    for (double v : y) EXPECT_EQ(v, 0.0) << "dgemv_ alpha = 0, beta = 0";
    std::fill(y.begin(), y.end(), nan);
    dgemv_("T", &n, &n, &un, a.data(), &n, x.data(), &inc, &zero, y.data(), &inc);
    for (double v : y) EXPECT_EQ(v, 3.0) << "dgemv_ beta = 0";
    std::vector<double> b(9, nan);
    dtrsm_("L", "U", "N", "N", &n, &n, &zero, a.data(), &n, b.data(), &n);
    for (double v : b) EXPECT_EQ(v, 0.0) << "dtrsm_ alpha = 0";
    std::fill(c.begin(), c.end(), nan);
    dsyrk_("U", "N", &n, &k2, &zero, a.data(), &n, &zero, c.data(), &n);
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            if (i <= j)
                EXPECT_EQ(c[j * n + i], 0.0) << "dsyrk_ alpha = 0, beta = 0";
            else
                EXPECT_TRUE(std::isnan(c[j * n + i])) << "dsyrk_ wrote the lower triangle";
        }
    std::fill(c.begin(), c.end(), nan);
    const int ld1 = 1;  // A is k x n: lda >= max(1, k)
    dsyrk_("L", "T", &n, &k, &un, a.data(), &ld1, &zero, c.data(), &n);
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            if (i >= j)
                EXPECT_EQ(c[j * n + i], 0.0) << "dsyrk_ k = 0, beta = 0";
            else
                EXPECT_TRUE(std::isnan(c[j * n + i])) << "dsyrk_ wrote the upper triangle";
        }
    EXPECT_EQ(rapport.fois, 0);
}

}  // namespace
