! solveurs tests, the LAPACK interface from Fortran: the cases of cas.h
! called as a Fortran program calls them (character arguments with their
! hidden lengths), linked to libsolveurs_lapack.
!
!   appels_fortran <inputs> <outputs>
!
! writes the outputs file of cas.h, compared with the C interface's bits.
! Its own XERBLA takes the library's place: a call with LDA too small must
! reach it with the routine's name and the argument's position, INFO set
! to minus that position and A untouched.
module rapport
  implicit none
  character(len=32) :: nom_rapporte = ''
  integer :: position_rapportee = 0, rapports = 0
end module rapport

! The fingerprint of cas.h: 64-bit FNV-1a of the bytes (its product
! wrapping around, the program being built with -fwrapv).
module empreintes
  implicit none
contains
  function fnv(octets) result(h)
    integer(1), intent(in) :: octets(:)
    integer(8) :: h
    integer(8) :: i
    h = -3750763034362895579_8  ! 0xcbf29ce484222325
    do i = 1, size(octets, kind=8)
       h = ieor(h, iand(int(octets(i), 8), 255_8))
       h = h * 1099511628211_8
    end do
  end function fnv
end module empreintes

subroutine xerbla(srname, info)
  use rapport
  implicit none
  character(len=*), intent(in) :: srname
  integer, intent(in) :: info
  nom_rapporte = srname
  position_rapportee = info
  rapports = rapports + 1
end subroutine xerbla

program appels_fortran
  use rapport
  use empreintes
  implicit none
  integer, parameter :: fin = 0, getrf = 1, gesv = 2, getrs = 3, getri = 4, potrf = 5, posv = 6, &
       trsv_l = 7, trsv_u = 8, gemm = 9, syrk_l = 10, syrk_u = 11
  character(len=4096) :: chemin_entrees, chemin_sorties
  integer :: h(10), code, m, n, k, lda, ldb, ldc, info, npiv, lwork, ue, us
  integer :: ipiv(2048)
  double precision, allocatable :: a(:), b(:), c(:), work(:)
  double precision :: a3(6), a3_avant(6), taille(1)

  if (command_argument_count() /= 2) then
     write (0, '(a)') 'usage: appels_fortran <inputs> <outputs>'
     stop 2
  end if
  call get_command_argument(1, chemin_entrees)
  call get_command_argument(2, chemin_sorties)

  ! The program's own XERBLA.
  a3 = [1d0, 2d0, 3d0, 4d0, 5d0, 6d0]
  a3_avant = a3
  info = 0
  call dgetrf(3, 3, a3, 2, ipiv, info)
  if (rapports /= 1 .or. trim(nom_rapporte) /= 'DGETRF' .or. position_rapportee /= 4 .or. info /= -4 &
       .or. any(transfer(a3, [0_8]) /= transfer(a3_avant, [0_8]))) then
     write (0, '(a,i0,a,a,a,i0,a,i0)') 'appels_fortran: ', rapports, ' reports, "', trim(nom_rapporte), &
          '" position ', position_rapportee, ' info ', info
     stop 1
  end if
  rapports = 0
  call dpotrf('X', 2, a3, 3, info)
  if (rapports /= 1 .or. trim(nom_rapporte) /= 'DPOTRF' .or. position_rapportee /= 1 .or. info /= -1) then
     write (0, '(a,a,a,i0)') 'appels_fortran: dpotrf X: "', trim(nom_rapporte), '" ', position_rapportee
     stop 1
  end if
  rapports = 0

  open (newunit=ue, file=trim(chemin_entrees), access='stream', form='unformatted', status='old', action='read')
  open (newunit=us, file=trim(chemin_sorties), access='stream', form='unformatted', status='replace', &
       action='write')
  do
     read (ue) h
     code = h(1); m = h(2); n = h(3); k = h(4); lda = h(5); ldb = h(7); ldc = h(9)
     if (code == fin) exit
     allocate (a(h(5) * h(6)), b(h(7) * h(8)), c(h(9) * h(10)))
     read (ue) a, b, c
     info = -999
     npiv = 0
     select case (code)
     case (getrf)
        call dgetrf(n, n, a, lda, ipiv, info)
        npiv = n
     case (gesv)
        call dgesv(n, k, a, lda, ipiv, b, ldb, info)
        npiv = n
     case (getrs)
        call dgetrf(n, n, a, lda, ipiv, info)
        if (info == 0) call dgetrs('No transpose', n, k, a, lda, ipiv, b, ldb, info)
        npiv = n
     case (getri)
        call dgetrf(n, n, a, lda, ipiv, info)
        if (info == 0) call dgetri(n, a, lda, ipiv, taille, -1, info)
        lwork = int(taille(1))
        allocate (work(max(1, lwork)))
        if (info == 0) call dgetri(n, a, lda, ipiv, work, lwork, info)
        deallocate (work)
        npiv = n
     case (potrf)
        call dpotrf('Lower', n, a, lda, info)
     case (posv)
        call dposv('L', n, k, a, lda, b, ldb, info)
     case (trsv_l)
        call dtrsv('Lower', 'N', 'Non-unit', n, a, lda, b, 1)
        info = 0
     case (trsv_u)
        call dtrsv('Upper', 'No', 'N', n, a, lda, b, 1)
        info = 0
     case (gemm)
        call dgemm('N', 'N', m, n, k, 1d0, a, lda, b, ldb, 0d0, c, ldc)
        info = 0
     case (syrk_l)
        call dsyrk('L', 'N', n, k, 1d0, a, lda, 0d0, c, ldc)
        info = 0
     case (syrk_u)
        call dsyrk('U', 'N', n, k, 1d0, a, lda, 0d0, c, ldc)
        info = 0
     case default
        write (0, '(a,i0)') 'appels_fortran: unknown case ', code
        stop 1
     end select
     write (us) code, info, npiv
     write (us) fnv(transfer(ipiv(1:npiv), [0_1])), fnv(transfer(a, [0_1])), fnv(transfer(b, [0_1])), &
          fnv(transfer(c, [0_1]))
     deallocate (a, b, c)
  end do
  close (ue)
  close (us)
  if (rapports /= 0) then
     write (0, '(a,a)') 'appels_fortran: an argument reported invalid in a valid call: ', trim(nom_rapporte)
     stop 1
  end if
  write (*, '(a)') 'ok'
end program appels_fortran
